package tamo;

import flash.display.Sprite;
import flash.text.TextField;

/** A picture of the keyboard's letter keys, each with its Cangjie radical, and the space bar and Backspace.
    One key can be lit (the next to press) and a key can flash red (a wrong key). The keys sit on a fixed grid,
    which the movie tests read back: row r's key i has its top left at (ROW_X[r] + i * PITCH, ROW_Y[r]). **/
class KeyboardPicture extends Sprite {
    public static var ROWS = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"];
    public static var ROW_X = [212, 227, 257];
    public static var ROW_Y = [440, 494, 548];
    public static inline var KEY_W = 56;
    public static inline var KEY_H = 50;
    public static inline var PITCH = 60;
    public static inline var SPACE_X = 332;
    public static inline var SPACE_Y = 602;
    public static inline var SPACE_W = 360;
    public static inline var BACK_X = 677;
    public static inline var BACK_W = 116;

    public static inline var PLAIN = 0xFFFFFF;
    public static inline var LIT = 0xFFC94A;
    public static inline var WRONG = 0xE5484D;

    var keys = new Map<String, Sprite>();
    var lit = "";
    var flashing = "";
    var flashTimer:haxe.Timer;

    public function new() {
        super();
        for (r in 0...ROWS.length)
            for (i in 0...ROWS[r].length) {
                var letter = ROWS[r].charAt(i);
                addKey(letter, ROW_X[r] + i * PITCH, ROW_Y[r], KEY_W, KEY_H, letter, Cangjie.radical(letter));
            }
        addKey(" ", SPACE_X, SPACE_Y, SPACE_W, 44, "", "空白鍵");
        addKey("\x08", BACK_X, ROW_Y[2], BACK_W, KEY_H, "", "← 退格");
    }

    function addKey(name:String, x:Float, y:Float, w:Float, h:Float, letter:String, caption:String):Void {
        var key = new Sprite();
        key.x = x;
        key.y = y;
        var size = caption.length == 1 ? 26 : 18;
        var c = Ui.centered(caption, size, Ui.INK, 0, 0, w, true);
        c.y = (h - c.height) / 2 + (letter != "" ? 4 : 0);
        key.addChild(c);
        if (letter != "") {
            var l:TextField = Ui.label(letter, 12, Ui.MUTED, 20, true);
            l.x = 4;
            l.y = 1;
            key.addChild(l);
        }
        keys.set(name, key);
        paint(name, PLAIN);
        addChild(key);
    }

    function paint(name:String, fill:Int):Void {
        var key = keys.get(name);
        if (key == null)
            return;
        key.graphics.clear();
        var wide = name == " " ? SPACE_W : (name == "\x08" ? BACK_W : KEY_W);
        var high = name == " " ? 44 : KEY_H;
        Ui.panel(key.graphics, 0, 3, wide, high, 0x000000, 0.15, null, 12);
        Ui.panel(key.graphics, 0, 0, wide, high, fill, 1.0, 0x9AA9B8, 12);
    }

    function colourOf(name:String):Int {
        return name == flashing ? WRONG : (name == lit ? LIT : PLAIN);
    }

    /** Lights the key of `name` (a letter, " " or "\x08" for Backspace; "" for none). **/
    public function light(name:String):Void {
        name = name.toUpperCase();
        var old = lit;
        lit = name;
        paint(old, colourOf(old));
        paint(lit, colourOf(lit));
    }

    /** Flashes the key of `name` red for a moment. **/
    public function flash(name:String):Void {
        name = name.toUpperCase();
        if (flashTimer != null)
            flashTimer.stop();
        var old = flashing;
        flashing = name;
        paint(old, colourOf(old));
        paint(name, colourOf(name));
        flashTimer = haxe.Timer.delay(function() {
            flashing = "";
            paint(name, colourOf(name));
        }, 600);
    }

    public function dispose():Void {
        if (flashTimer != null)
            flashTimer.stop();
        flashTimer = null;
    }
}
