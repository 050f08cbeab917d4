package tamo;

import flash.display.Sprite;
import flash.text.TextField;

/** The countdown of one question: a bar that empties and the seconds left. Call update() every frame;
    it returns true once, on the frame the time runs out. **/
class TimerBar extends Sprite {
    static inline var BAR_W = 760.0;
    static inline var BAR_H = 18.0;

    var seconds = 0.0;
    var startedAt = 0;
    var running = false;
    var bar:Sprite;
    var left:TextField;

    public function new() {
        super();
        Ui.panel(graphics, 0, 0, BAR_W, BAR_H, 0xFFFFFF, 0.8, 0xB9C6D3, BAR_H);
        bar = new Sprite();
        addChild(bar);
        left = Ui.label("", 20, Ui.INK, 180, true);
        left.x = BAR_W + 16;
        left.y = -6;
        addChild(left);
        visible = false;
    }

    /** Shows the full bar of a countdown of seconds that has not started yet. **/
    public function ready(seconds:Float):Void {
        this.seconds = seconds > 0 ? seconds : 10;
        running = false;
        visible = true;
        draw(this.seconds);
    }

    public function start(seconds:Float):Void {
        this.seconds = seconds > 0 ? seconds : 10;
        startedAt = flash.Lib.getTimer();
        running = true;
        visible = true;
        draw(this.seconds);
    }

    public function stop():Void {
        running = false;
    }

    public function hide():Void {
        running = false;
        visible = false;
    }

    public function update():Bool {
        if (!running)
            return false;
        var remaining = seconds - (flash.Lib.getTimer() - startedAt) / 1000.0;
        if (remaining <= 0) {
            running = false;
            draw(0);
            return true;
        }
        draw(remaining);
        return false;
    }

    function draw(remaining:Float):Void {
        var ratio = Math.max(0, Math.min(1, remaining / seconds));
        var color = ratio > 0.5 ? Ui.GOOD : (ratio > 0.2 ? 0xF0A020 : Ui.BAD);
        bar.graphics.clear();
        if (ratio > 0)
            Ui.panel(bar.graphics, 0, 0, Math.max(BAR_H, BAR_W * ratio), BAR_H, color, 1.0, null, BAR_H);
        left.text = "剩餘 " + Math.ceil(remaining) + " 秒";
    }
}
