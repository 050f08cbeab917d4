import flash.events.KeyboardEvent;
import flash.ui.Keyboard;
import tamo.Game;
import tamo.Media;
import tamo.QuestionFile;
import tamo.Ui;

/** Cangjie radicals: each question shows the picture of a radical; the player presses its letter key. **/
class Main extends Game {
    static var RADICALS = "日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜";

    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super("縱橫筆形");
    }

    override function show(i:Int):Void {
        var q = file.questions[i];
        var g = layer.graphics;
        Ui.panel(g, 352, 150, 320, 320, 0xFFFFFF, 1.0, 0xB9C6D3, 40);
        var missing = Ui.centered("？", 150, Ui.MUTED, 352, 200, 320, true);
        missing.visible = false;
        layer.addChild(missing);
        // The round's seconds count from when its picture is on the card (or the 「？」 of one that cannot
        // load): on a cold start a picture can take longer to load than a young pupil's whole time.
        holdClock();
        var picture = Media.picture(QuestionFile.DATA + q.qn, 280, 280, function() {
            missing.visible = true;
            startClock(i);
        }, function() startClock(i));
        picture.x = 372;
        picture.y = 170;
        layer.addChild(picture);
        var hint = answerOf(i) == "" ? "這一題沒有答案，按 Enter 繼續" : "這是哪一個字根？按下它的字母鍵";
        layer.addChild(Ui.centered(hint, 30, Ui.INK, 0, 510, Ui.WIDTH, true));
    }

    override function key(e:KeyboardEvent):Void {
        var answer = file.questions[round].ans.toUpperCase();
        if (answer == "") {
            if (e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE)
                settle(0, 0, "下一題", true);
            return;
        }
        var c = e.charCode;
        if (!((c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code)))
            return;
        var pressed = String.fromCharCode(c).toUpperCase();
        if (pressed == answer)
            hit("答對了！" + answerOf(round));
        else {
            wrong = pressed;
            miss("你按了 " + pressed);
        }
    }

    override function answerOf(i:Int):String {
        var answer = file.questions[i].ans.toUpperCase();
        if (answer == "")
            return "";
        var k = answer.charCodeAt(0) - "A".code;
        return k >= 0 && k < RADICALS.length ? answer + "（" + RADICALS.charAt(k) + "）" : answer;
    }
}
