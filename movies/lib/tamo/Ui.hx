package tamo;

import flash.display.Graphics;
import flash.display.Sprite;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

/** Drawing helpers shared by the movies. All text uses the device font "_sans": the host hands the player a
    CJK font for it, so Chinese text needs nothing embedded in the movie. **/
class Ui {
    public static inline var WIDTH = 1024;
    public static inline var HEIGHT = 768;
    public static inline var FONT = "_sans";

    public static inline var INK = 0x243447;
    public static inline var GOOD = 0x2E9E44;
    public static inline var BAD = 0xD2372B;
    public static inline var ACCENT = 0x1F6FC9;
    public static inline var MUTED = 0x7A8796;

    public static function format(size:Float, color:Int, bold = false, ?align:TextFormatAlign):TextFormat {
        var f = new TextFormat(FONT, size, color, bold);
        f.align = align == null ? TextFormatAlign.LEFT : align;
        return f;
    }

    /** A non-selectable text field of the given width; height follows the text. **/
    public static function label(text:String, size:Float, color:Int, width:Float, bold = false,
            ?align:TextFormatAlign):TextField {
        var t = new TextField();
        t.defaultTextFormat = format(size, color, bold, align);
        t.selectable = false;
        t.mouseEnabled = false;
        t.multiline = true;
        t.wordWrap = true;
        t.width = width;
        t.autoSize = align == TextFormatAlign.CENTER ? TextFieldAutoSize.CENTER : TextFieldAutoSize.LEFT;
        t.text = text;
        return t;
    }

    public static function centered(text:String, size:Float, color:Int, x:Float, y:Float, width:Float,
            bold = false):TextField {
        var t = label(text, size, color, width, bold, TextFormatAlign.CENTER);
        t.x = x;
        t.y = y;
        return t;
    }

    public static function panel(g:Graphics, x:Float, y:Float, w:Float, h:Float, fill:Int, alpha = 1.0,
            ?line:Null<Int>, radius = 24.0):Void {
        if (line != null)
            g.lineStyle(3, line);
        else
            g.lineStyle();
        g.beginFill(fill, alpha);
        g.drawRoundRect(x, y, w, h, radius, radius);
        g.endFill();
        g.lineStyle();
    }

    /** A five-pointed star centred on (cx, cy). **/
    public static function star(g:Graphics, cx:Float, cy:Float, r:Float, fill:Int, alpha = 1.0):Void {
        g.beginFill(fill, alpha);
        for (i in 0...10) {
            var a = -Math.PI / 2 + i * Math.PI / 5;
            var rr = i % 2 == 0 ? r : r * 0.45;
            if (i == 0)
                g.moveTo(cx + rr * Math.cos(a), cy + rr * Math.sin(a));
            else
                g.lineTo(cx + rr * Math.cos(a), cy + rr * Math.sin(a));
        }
        g.endFill();
    }

    public static function clear(s:Sprite):Void {
        while (s.numChildren > 0)
            s.removeChildAt(0);
        s.graphics.clear();
    }
}
