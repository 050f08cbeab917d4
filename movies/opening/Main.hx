import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.geom.Matrix;
import flash.text.TextField;
import tamo.Commands;
import tamo.Ui;

/** The opening: key caps fall in and bounce, the title grows in over a sky with drifting clouds and stars,
    and after about five seconds the movie sends "END" and rests on its last picture. A click anywhere
    sends "LEFTCLICK". **/
class Main extends Sprite {
    static inline var LENGTH = 5.0;
    static var KEYS = ["中", "文", "打", "字", "樂", "園"];
    static var COLORS = [0xFF6B6B, 0xFFA94D, 0xFFD43B, 0x69DB7C, 0x4DABF7, 0xB197FC];

    var started = 0;
    var ended = false;
    var clouds:Array<Shape> = [];
    var stars:Array<Shape> = [];
    var caps:Array<Sprite> = [];
    var title:Sprite;
    var subtitle:TextField;

    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super();
        addEventListener(Event.ADDED_TO_STAGE, function(_) init());
    }

    function init():Void {
        var m = new Matrix();
        m.createGradientBox(Ui.WIDTH, Ui.HEIGHT, Math.PI / 2);
        graphics.beginGradientFill(GradientType.LINEAR, [0x4FA3F7, 0xBDE4FF, 0xFFF4D6], [1, 1, 1], [0, 150, 255], m);
        graphics.drawRect(0, 0, Ui.WIDTH, Ui.HEIGHT);
        graphics.endFill();
        // green hills along the bottom
        graphics.beginFill(0x7BC96F);
        graphics.moveTo(0, 640);
        graphics.curveTo(260, 560, 520, 650);
        graphics.curveTo(780, 560, 1024, 630);
        graphics.lineTo(1024, 768);
        graphics.lineTo(0, 768);
        graphics.endFill();
        graphics.beginFill(0x5DB35A);
        graphics.moveTo(0, 700);
        graphics.curveTo(400, 640, 1024, 710);
        graphics.lineTo(1024, 768);
        graphics.lineTo(0, 768);
        graphics.endFill();

        for (i in 0...5) {
            var c = new Shape();
            // one fill per part: overlapping parts of a single fill would cut holes (even-odd rule)
            for (part in [[0, 0, 34], [40, -14, 44], [84, 0, 32], [42, 10, 30]]) {
                c.graphics.beginFill(0xF4F9FF);
                c.graphics.drawCircle(part[0], part[1], part[2]);
                c.graphics.endFill();
            }
            c.x = i * 230 - 60;
            c.y = 60 + (i * 67) % 160;
            addChild(c);
            clouds.push(c);
        }
        for (i in 0...14) {
            var s = new Shape();
            Ui.star(s.graphics, 0, 0, 10 + (i % 4) * 5, COLORS[i % COLORS.length]);
            s.x = (i * 173) % Ui.WIDTH;
            s.y = 120 + (i * 97) % 420;
            s.alpha = 0;
            addChild(s);
            stars.push(s);
        }
        for (i in 0...KEYS.length) {
            var cap = new Sprite();
            Ui.panel(cap.graphics, -62, -58, 124, 124, 0x000000, 0.2, null, 26);
            Ui.panel(cap.graphics, -62, -66, 124, 124, COLORS[i], 1.0, 0xFFFFFF, 26);
            var t = Ui.centered(KEYS[i], 76, 0xFFFFFF, -62, -62, 124, true);
            cap.addChild(t);
            cap.x = 512 + (i - 2.5) * 146;
            cap.y = -120;
            addChild(cap);
            caps.push(cap);
        }
        title = new Sprite();
        var shadow = Ui.centered("Tamo", 110, 0xFFFFFF, -447, -72, 900, true);
        title.addChild(shadow);
        title.addChild(Ui.centered("Tamo", 110, 0x1F4E8C, -450, -76, 900, true));
        title.x = 512;
        title.y = 470;
        title.scaleX = title.scaleY = 0.01;
        addChild(title);
        subtitle = Ui.centered("一起來學打中文字！", 36, 0x2B6CB0, 0, 565, Ui.WIDTH, true);
        subtitle.alpha = 0;
        addChild(subtitle);

        stage.addEventListener(MouseEvent.CLICK, function(_) Commands.send("LEFTCLICK"));
        started = flash.Lib.getTimer();
        addEventListener(Event.ENTER_FRAME, function(_) frame());
    }

    function frame():Void {
        var t = (flash.Lib.getTimer() - started) / 1000.0;
        for (i in 0...clouds.length) {
            var c = clouds[i];
            c.x += 0.6 + i * 0.15;
            if (c.x > Ui.WIDTH + 60)
                c.x = -160;
        }
        for (i in 0...caps.length)
            caps[i].y = dropY(t - 0.25 * i);
        var grow = clamp((t - 2.0) / 0.8);
        var s = grow < 1 ? easeOutBack(grow) : 1 + 0.03 * Math.sin((t - 2.8) * 4);
        title.scaleX = title.scaleY = Math.max(0.01, s);
        subtitle.alpha = clamp((t - 3.0) / 0.6);
        for (i in 0...stars.length) {
            var st = stars[i];
            st.alpha = clamp((t - 1.5 - i * 0.08) / 0.4) * (0.6 + 0.4 * Math.sin(t * 5 + i));
            st.rotation = t * 40 + i * 20;
        }
        if (t >= LENGTH && !ended) {
            ended = true;
            Commands.send("END");
        }
    }

    /** Height of a key cap t seconds after it starts falling: drops to its rest line and bounces twice. **/
    static function dropY(t:Float):Float {
        var rest = 300.0;
        if (t <= 0)
            return -120;
        if (t < 0.6)
            return -120 + (rest + 120) * (t / 0.6) * (t / 0.6);
        var b = t - 0.6;
        if (b < 0.4)
            return rest - 90 * Math.sin(Math.PI * b / 0.4);
        b -= 0.4;
        if (b < 0.25)
            return rest - 30 * Math.sin(Math.PI * b / 0.25);
        return rest;
    }

    static function clamp(v:Float):Float {
        return v < 0 ? 0 : (v > 1 ? 1 : v);
    }

    static function easeOutBack(x:Float):Float {
        var c1 = 1.70158;
        var c3 = c1 + 1;
        return 1 + c3 * Math.pow(x - 1, 3) + c1 * Math.pow(x - 1, 2);
    }
}
