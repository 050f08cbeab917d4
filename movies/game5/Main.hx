import tamo.Media;
import tamo.QuestionFile;
import tamo.TextMatch;
import tamo.Ui;

/** Poems: the poem of the question file is typed line by line over its background picture. The whole poem
    stays in view with the current line marked; the file's retry value is how many more times the poem may be
    played from the result screen. **/
class Main extends tamo.SentenceGame {
    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super("詩文挑戰站");
        roundWord = "行";
        targetTop = 234;
    }

    override function linesOf(file:QuestionFile):Array<String> {
        if (file.graphic != "") {
            var bg = Media.picture(QuestionFile.DATA + file.graphic, Ui.WIDTH, Ui.HEIGHT);
            addChildAt(bg, 0);
        }
        playsLeft = file.retry > 0 ? file.retry + 1 : 1;
        var poem = ~/\r\n|\r|\n/g.split(file.text);
        return [for (l in poem) StringTools.trim(l)];
    }

    override function secondsFor(i:Int):Float {
        return Math.max(30, 10 * TextMatch.letters(lines[i]).length);
    }

    override function show(i:Int):Void {
        var g = layer.graphics;
        Ui.panel(g, 72, 136, 880, 88, 0xFFFFFF, 0.8, null, 30);
        var whole = [for (k in 0...lines.length) (k == i ? "▶ " : "") + lines[k]].join("　");
        layer.addChild(Ui.centered(whole, lines.length > 4 ? 16 : 20, Ui.MUTED, 92, 146, 840));
        super.show(i);
    }
}
