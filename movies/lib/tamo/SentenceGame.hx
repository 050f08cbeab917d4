package tamo;

import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormatAlign;
import flash.ui.Keyboard;

/** Typing a line of Chinese text into an input field. Characters of the line that the typed text has turn
    green, those it passed over or got wrong red. Every character of the line that the typed text has, in
    order, scores a point; punctuation and spaces are not counted, typed or not (input methods differ in how
    they give full-width punctuation, and some give none), so a line typed in full ends the round by itself
    as soon as its last character is in. Enter hands in a line early, but only once something of it is
    typed: an Enter pressed as the next line appears never throws that line away. Running out of time
    scores nothing. **/
class SentenceGame extends Game {
    var lines:Array<String> = [];
    var input:TextField;
    var target:TextField;
    var targetTop = 160.0;
    var refocusing = false;

    /** What the pupil reads under the field: what ends a line, and that punctuation is not needed. **/
    static inline var HINT = "打完整句會自動交出，標點符號不用打；按 Enter 可提早交出";

    public function new(title:String) {
        super(title);
        verb = "打對";
        unit = "個字";
    }

    function linesOf(file:QuestionFile):Array<String> {
        return [for (q in file.questions) q.qn];
    }

    override function prepare(file:QuestionFile):Int {
        lines = [for (l in linesOf(file)) if (TextMatch.letters(l).length > 0) l];
        return lines.length;
    }

    override function questionOf(i:Int):String {
        return lines[i];
    }

    override function charsOf(i:Int):Int {
        return TextMatch.letters(lines[i]).length;
    }

    /** The characters of the line the typed text does not have. **/
    function missedOf(typed:String, i:Int):String {
        var marks = TextMatch.marks(typed, lines[i]);
        var letters = TextMatch.letters(lines[i]);
        var out = new StringBuf();
        for (k in 0...letters.length)
            switch (marks[k]) {
                case Hit:
                default: out.add(letters[k]);
            }
        return out.toString();
    }

    override function show(i:Int):Void {
        var g = layer.graphics;
        var line = lines[i];
        Ui.panel(g, 72, targetTop, 880, 230, 0xFFFFFF, 0.92, 0xB9C6D3, 40);
        var size = line.length <= 12 ? 56 : (line.length <= 24 ? 44 : 32);
        target = Ui.centered(line, size, Ui.INK, 102, 0, 820, true);
        target.y = targetTop + 115 - target.height / 2;
        layer.addChild(target);

        var inputTop = targetTop + 254;
        Ui.panel(g, 72, inputTop, 880, 84, 0xFFFFFF, 1.0, Ui.ACCENT, 30);
        input = new TextField();
        input.type = TextFieldType.INPUT;
        input.defaultTextFormat = Ui.format(40, Ui.ACCENT, false, TextFormatAlign.LEFT);
        input.x = 96;
        input.y = inputTop + 12;
        input.width = 832;
        input.height = 60;
        input.maxChars = line.length * 2 + 10;
        // An input method may pass on the letters it is still composing before the finished character;
        // a line without Latin letters or digits takes none of them.
        if (!~/[!-~]/.match(TextMatch.letters(line).join("")))
            input.restrict = "^!-~";
        input.addEventListener(Event.CHANGE, function(_) {
            refresh();
            tellField();
        });
        layer.addChild(input);
        layer.addChild(Ui.centered(HINT, 24, Ui.MUTED, 0, inputTop + 104, Ui.WIDTH));
        stage.focus = input;
        tellField();
        if (!refocusing) {
            // A click anywhere else in the movie takes the focus away from the field; give it back.
            refocusing = true;
            stage.addEventListener(MouseEvent.MOUSE_UP, function(_) {
                if (state == Playing && input != null)
                    stage.focus = input;
            });
            // The host calls this when the window has the keyboard again: typing goes on in the field
            // without a click.
            if (ExternalInterface.available) {
                try {
                    ExternalInterface.addCallback("tamoFocusField", function() {
                        if (state == Playing && input != null && input.type == TextFieldType.INPUT) {
                            stage.focus = null;
                            stage.focus = input;
                        }
                    });
                } catch (e:Dynamic) {}
            }
        }
    }

    /** Colours the line by the typed text, and ends the round once the whole line is typed right. **/
    function refresh():Void {
        if (state != Playing)
            return;
        var marks = TextMatch.marks(input.text, lines[round]);
        var text = target.text;
        var k = 0;
        var hits = 0;
        for (i in 0...text.length) {
            if (TextMatch.skipped(text.charCodeAt(i)))
                continue;
            var f = target.getTextFormat(i, i + 1);
            f.color = switch (marks[k]) {
                case Hit: hits++; Ui.GOOD;
                case Missed: Ui.BAD;
                case Ahead: Ui.INK;
            }
            target.setTextFormat(f, i, i + 1);
            k++;
        }
        if (hits == marks.length && TextMatch.letters(input.text).length == marks.length)
            submit();
    }

    /** Tells the host where the field is (command FIELD, args "x,y,width,height,caretX,textSize" in stage
        pixels; empty when no field takes typing), so that an input method's windows go to the field. **/
    function tellField():Void {
        if (input == null || input.type != TextFieldType.INPUT || state != Playing) {
            Commands.send("FIELD", "");
            return;
        }
        var caret = Math.min(input.x + 2 + input.textWidth, input.x + input.width - 2);
        var size = input.defaultTextFormat.size;
        Commands.send("FIELD", [input.x, input.y, input.width, input.height, Math.round(caret), size].join(","));
    }

    function submit():Void {
        var want = TextMatch.letters(lines[round]).length;
        var got = TextMatch.matched(input.text, lines[round]);
        wrong = missedOf(input.text, round);
        input.type = TextFieldType.DYNAMIC;
        stage.focus = null;
        tellField();
        settle(got, want, got == want ? "全部打對了！" : "打對 " + got + " / " + want + " 個字", got == want);
    }

    override function key(e:KeyboardEvent):Void {
        if ((e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.NUMPAD_ENTER) && TextMatch.letters(input.text).length > 0)
            submit();
    }

    override function timeUp():Void {
        wrong = missedOf(input.text, round);
        input.type = TextFieldType.DYNAMIC;
        stage.focus = null;
        tellField();
        settle(0, TextMatch.letters(lines[round]).length, "時間到！", false);
    }

    override function answerOf(i:Int):String {
        return lines[i];
    }
}
