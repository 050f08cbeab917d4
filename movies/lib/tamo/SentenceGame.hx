package tamo;

import flash.display.Sprite;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormatAlign;
import flash.ui.Keyboard;

/** Typing a line of Chinese text into an input field. Characters of the line that the typed text has turn
    green, those it passed over or got wrong red, and so do typed characters that stand for none of the
    line's. Every character of the line that the typed text has, in order, scores a point, less one for each
    character typed beyond the line's length; punctuation and spaces are not counted, typed or not (input
    methods differ in how they give full-width punctuation, and some give none), so a line whose every
    character is in ends the round by itself, extra characters or not. Enter hands in a line early, but only
    once something of it is typed: an Enter pressed as the next line appears never throws that line away.
    Running out of time scores nothing. A round's `wrong` holds as many characters as it lost points (the
    line's characters it missed, then the extra ones), so its points are its characters less its wrong ones.

    The field stays the same and keeps the keyboard from line to line: what the pupil types while the note
    after a line shows goes to the next line (an input method's composition is never cut off). Letters the
    field refuses (a line of Chinese takes none) bring a note that the input method is off and how to turn it
    on (also sent as command "NOTICE", args: the note, for tests and tools). **/
class SentenceGame extends Game {
    var lines:Array<String> = [];
    var input:TextField;
    var target:TextField;
    var targetTop = 160.0;
    var refocusing = false;
    var fieldLayer:Sprite;
    var hintText:TextField;
    var noticeShown = false;
    var typedCount = 0; // the characters that count in the field, when it last changed

    /** What the pupil reads under the field: what ends a line, and that punctuation is not needed. **/
    static inline var HINT = "打完整句會自動交出，標點符號不用打；按 Enter 可提早交出";
    /** What the pupil reads when the field refuses letters: the input method is off, or a code was ended
        with Enter instead of the space bar. **/
    static inline var IM_OFF = "這裏要打中文字：輸入法沒有開啟？按 Ctrl+空白鍵（或電腦的輸入法切換鍵）開啟。\n打好倉頡碼後按空白鍵選字，不要按 Enter。";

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

    /** The characters typed beyond the line's length, from the end of those that stand for none of its
        characters. **/
    function extraOf(typed:String, i:Int):String {
        var over = TextMatch.letters(typed).length - TextMatch.letters(lines[i]).length;
        if (over <= 0)
            return "";
        var places = TextMatch.extras(typed, lines[i]);
        var out = new StringBuf();
        for (k in Std.int(Math.max(0, places.length - over))...places.length)
            out.add(typed.charAt(places[k]));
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
        if (input == null)
            makeField(inputTop);
        // Text typed while the note after the line before showed is this line's.
        var carried = input.type == TextFieldType.INPUT ? input.text : "";
        input.type = TextFieldType.INPUT;
        input.visible = true;
        hintText.visible = true;
        input.maxChars = line.length * 2 + 10;
        // An input method may pass on the letters it is still composing before the finished character;
        // a line without Latin letters or digits takes none of them.
        input.restrict = ~/[!-~]/.match(TextMatch.letters(line).join("")) ? null : "^!-~";
        input.text = carried;
        typedCount = TextMatch.letters(carried).length;
        input.setSelection(carried.length, carried.length);
        if (stage.focus != input)
            stage.focus = input;
        tellField();
        if (carried != "") {
            var shown = i;
            haxe.Timer.delay(function() {
                if (round == shown)
                    refresh();
            }, 0);
        }
    }

    /** The field and the hint under it, made once and kept over the rounds. **/
    function makeField(inputTop:Float):Void {
        fieldLayer = new Sprite();
        addChildAt(fieldLayer, getChildIndex(layer) + 1);
        input = new TextField();
        input.type = TextFieldType.INPUT;
        input.defaultTextFormat = Ui.format(40, Ui.ACCENT, false, TextFormatAlign.LEFT);
        input.x = 96;
        input.y = inputTop + 12;
        input.width = 832;
        input.height = 60;
        input.addEventListener(Event.CHANGE, function(_) {
            // A character typed in: the input method works, the note has done its work.
            var count = TextMatch.letters(input.text).length;
            if (noticeShown && count > typedCount)
                showHint();
            typedCount = count;
            refresh();
            tellField();
        });
        input.addEventListener(KeyboardEvent.KEY_DOWN, function(e:KeyboardEvent) {
            if (refused(e.charCode))
                showNotice();
        });
        fieldLayer.addChild(input);
        hintText = Ui.centered(HINT, 24, Ui.MUTED, 0, inputTop + 96, Ui.WIDTH);
        fieldLayer.addChild(hintText);
        showHint();
        // A click anywhere else in the movie takes the focus away from the field; give it back.
        stage.addEventListener(MouseEvent.MOUSE_UP, function(_) {
            if (typing())
                stage.focus = input;
        });
        // The host calls this when the window has the keyboard again: typing goes on in the field
        // without a click.
        if (ExternalInterface.available) {
            try {
                ExternalInterface.addCallback("tamoFocusField", function() {
                    if (typing()) {
                        stage.focus = null;
                        stage.focus = input;
                    }
                });
            } catch (e:Dynamic) {}
        }
    }

    /** Whether the field takes typing: while a line runs and while the note after it shows. **/
    function typing():Bool {
        return (state == Playing || state == Feedback) && input != null && input.type == TextFieldType.INPUT;
    }

    /** A key's character that the field will not take: a Latin letter where the line takes none. **/
    function refused(c:Int):Bool {
        if (input == null || input.restrict == null)
            return false;
        return (c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code);
    }

    function showHint():Void {
        noticeShown = false;
        hintText.text = HINT;
        hintText.setTextFormat(Ui.format(24, Ui.MUTED, false, TextFormatAlign.CENTER));
    }

    function showNotice():Void {
        if (noticeShown)
            return;
        noticeShown = true;
        hintText.text = IM_OFF;
        hintText.setTextFormat(Ui.format(20, Ui.BAD, true, TextFormatAlign.CENTER));
        Commands.send("NOTICE", IM_OFF);
    }

    /** Colours the line and the typed text, and ends the round once every character of the line is in. **/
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
        if (input.text.length > 0) {
            input.setTextFormat(Ui.format(40, Ui.ACCENT, false, TextFormatAlign.LEFT), 0, input.text.length);
            for (at in TextMatch.extras(input.text, lines[round]))
                input.setTextFormat(Ui.format(40, Ui.BAD, false, TextFormatAlign.LEFT), at, at + 1);
        }
        if (hits == marks.length)
            submit();
    }

    /** Tells the host where the field is (command FIELD, args "x,y,width,height,caretX,textSize" in stage
        pixels; empty when no field takes typing), so that an input method's windows go to the field. **/
    function tellField():Void {
        if (!typing()) {
            Commands.send("FIELD", "");
            return;
        }
        var caret = Math.min(input.x + 2 + input.textWidth, input.x + input.width - 2);
        var size = input.defaultTextFormat.size;
        Commands.send("FIELD", [input.x, input.y, input.width, input.height, Math.round(caret), size].join(","));
    }

    function submit():Void {
        var want = TextMatch.letters(lines[round]).length;
        var missed = missedOf(input.text, round);
        var extra = extraOf(input.text, round);
        wrong = missed + extra;
        var got = Std.int(Math.max(0, want - wrong.length));
        var note = if (got == want) "全部打對了！" else if (extra != "") "打對 " + got + " / " + want + " 個字（多打了「" + extra + "」）" else "打對 " + got + " / " + want + " 個字";
        handIn();
        settle(got, want, note, got == want);
    }

    /** The field empties for the next line and keeps the keyboard. **/
    function handIn():Void {
        input.text = "";
        typedCount = 0;
        tellField();
    }

    override function key(e:KeyboardEvent):Void {
        if ((e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.NUMPAD_ENTER) && TextMatch.letters(input.text).length > 0)
            submit();
    }

    override function timeUp():Void {
        // Nothing of the line scores: all of its characters count as missed.
        wrong = TextMatch.letters(lines[round]).join("");
        handIn();
        settle(0, TextMatch.letters(lines[round]).length, "時間到！", false);
    }

    /** Nothing is typed on the result screen: the field goes, and with it the input method. **/
    override function finish():Void {
        if (input != null) {
            input.type = TextFieldType.DYNAMIC;
            input.text = "";
            input.visible = false;
            hintText.visible = false;
            stage.focus = null;
            tellField();
        }
        super.finish();
    }

    override function answerOf(i:Int):String {
        return lines[i];
    }
}
