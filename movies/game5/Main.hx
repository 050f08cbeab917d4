import tamo.Media;
import tamo.QuestionFile;
import tamo.TextMatch;
import tamo.Ui;

/** Poems: the poem of the question file is typed line by line over its background picture. The whole poem
    stays in view with the current line marked; the file's retry value is how many more times the poem may be
    played from the result screen. A file that names its poem has the title and author shown above it (and
    sent as command "TITLE", args: what is shown, for tests and tools). **/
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
        if (heading() != "")
            tamo.Commands.send("TITLE", heading());
        var poem = ~/\r\n|\r|\n/g.split(file.text);
        return [for (l in poem) StringTools.trim(l)];
    }

    /** A line's time: the file's seconds per character (10 when it gives none), and at least three times that. **/
    override function secondsFor(i:Int):Float {
        var perCharacter = file.seconds > 0 ? file.seconds : 10;
        return Math.max(3 * perCharacter, perCharacter * TextMatch.letters(lines[i]).length);
    }

    /** The poem's title and author above it, when the file names them: 《靜夜思》　李白. **/
    function heading():String {
        if (file.title == "")
            return file.author;
        return "《" + file.title + "》" + (file.author != "" ? "　" + file.author : "");
    }

    override function show(i:Int):Void {
        var g = layer.graphics;
        Ui.panel(g, 72, 136, 880, 88, 0xFFFFFF, 0.8, null, 30);
        var whole = [for (k in 0...lines.length) (k == i ? "▶ " : "") + lines[k]].join("　");
        var named = heading();
        if (named != "") {
            layer.addChild(Ui.centered(named, 22, Ui.ACCENT, 92, 140, 840, true));
            layer.addChild(Ui.centered(whole, lines.length > 4 ? 14 : 18, Ui.MUTED, 92, 174, 840));
        } else {
            layer.addChild(Ui.centered(whole, lines.length > 4 ? 16 : 20, Ui.MUTED, 92, 146, 840));
        }
        super.show(i);
    }
}
