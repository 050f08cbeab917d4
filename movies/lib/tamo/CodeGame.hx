package tamo;

import flash.events.KeyboardEvent;
import flash.text.TextField;
import flash.ui.Keyboard;

/** Typing the input code of a character or phrase: the question shows the text (and plays its sound), the
    player types the code's letters, which appear as typed, and any of the "|"-separated codes of the answer
    is right (letter case does not matter). A typed code that matches ends the round at once; Space or Enter
    gives up the round with whatever was typed, or, before anything is typed, plays the sound again. **/
class CodeGame extends Game {
    var codes:Array<String> = [];
    var typed = "";
    var typedText:TextField;
    var longest = 0;
    var sound = "";

    public function new(title:String) {
        super(title);
    }

    override function show(i:Int):Void {
        var q = file.questions[i];
        codes = [];
        longest = 0;
        for (c in q.ans.split("|")) {
            c = StringTools.trim(c).toLowerCase();
            if (c != "") {
                codes.push(c);
                longest = Std.int(Math.max(longest, c.length));
            }
        }
        typed = "";

        var g = layer.graphics;
        var size = Math.min(170, 760 / Math.max(1, q.qn.length));
        Ui.panel(g, 162, 150, 700, 270, 0xFFFFFF, 1.0, 0xB9C6D3, 40);
        var shown = Ui.centered(q.qn, size, Ui.INK, 162, 0, 700, true);
        shown.y = 285 - shown.height / 2;
        layer.addChild(shown);

        typedText = Ui.centered("", 52, Ui.ACCENT, 312, 454, 400, true);
        if (codes.length > 0) {
            Ui.panel(g, 312, 446, 400, 86, 0xFFFFFF, 1.0, Ui.ACCENT, 30);
            layer.addChild(typedText);
        }
        sound = hasSound(q.audio) ? QuestionFile.DATA + StringTools.trim(q.audio) : "";
        var hint = if (codes.length == 0) "這一題沒有輸入碼，按 Enter 繼續"
            else if (sound != "") "打出它的倉頡碼（未打字時按空白鍵再聽一次）"
            else "打出它的倉頡碼（按空白鍵或 Enter 放棄）";
        layer.addChild(Ui.centered(hint, 24, Ui.MUTED, 0, 556, Ui.WIDTH));

        if (sound != "") {
            Media.play(sound);
            var again = new Button("再聽一次", 150, 46, 0xF08A24, function() Media.play(sound));
            again.x = 736;
            again.y = 466;
            layer.addChild(again);
        } else {
            Media.stop();
        }
    }

    static function hasSound(audio:String):Bool {
        audio = StringTools.trim(audio);
        return audio != "" && !StringTools.endsWith(audio, "/");
    }

    override function key(e:KeyboardEvent):Void {
        if (codes.length == 0) {
            if (e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE)
                settle(0, 0, "下一題", true);
            return;
        }
        if (e.keyCode == Keyboard.BACKSPACE) {
            typed = typed.substr(0, typed.length - 1);
            typedText.text = typed;
            return;
        }
        if (e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE) {
            if (codes.indexOf(typed.toLowerCase()) >= 0)
                hit();
            else if (typed != "")
                miss("答錯了！");
            else if (sound != "")
                Media.play(sound);
            return;
        }
        var c = e.charCode;
        var letter = (c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code);
        if (!letter || typed.length >= longest + 2)
            return;
        typed += String.fromCharCode(c);
        typedText.text = typed;
        if (codes.indexOf(typed.toLowerCase()) >= 0)
            hit();
    }

    override function answerOf(i:Int):String {
        return [for (c in codes) c.toUpperCase()].join(" 或 ");
    }
}
