package tamo;

import flash.display.Sprite;
import flash.events.MouseEvent;

/** A rounded push button with a text caption; calls onClick when clicked. **/
class Button extends Sprite {
    var caption:String;
    var w:Float;
    var h:Float;
    var fill:Int;

    public function new(caption:String, w:Float, h:Float, fill:Int, onClick:Void->Void) {
        super();
        this.caption = caption;
        this.w = w;
        this.h = h;
        this.fill = fill;
        buttonMode = true;
        useHandCursor = true;
        mouseChildren = false;
        draw(false);
        var t = Ui.centered(caption, h * 0.45, 0xFFFFFF, 0, 0, w, true);
        t.y = (h - t.height) / 2;
        addChild(t);
        addEventListener(MouseEvent.ROLL_OVER, function(_) draw(true));
        addEventListener(MouseEvent.ROLL_OUT, function(_) draw(false));
        addEventListener(MouseEvent.CLICK, function(e:MouseEvent) {
            e.stopPropagation();
            onClick();
        });
    }

    function draw(hover:Bool):Void {
        graphics.clear();
        Ui.panel(graphics, 0, 3, w, h, 0x000000, 0.18, null, h * 0.5);
        Ui.panel(graphics, 0, 0, w, h, hover ? lighten(fill) : fill, 1.0, 0xFFFFFF, h * 0.5);
    }

    static function lighten(c:Int):Int {
        var r = Std.int(Math.min(255, ((c >> 16) & 0xFF) + 40));
        var g = Std.int(Math.min(255, ((c >> 8) & 0xFF) + 40));
        var b = Std.int(Math.min(255, (c & 0xFF) + 40));
        return (r << 16) | (g << 8) | b;
    }
}
