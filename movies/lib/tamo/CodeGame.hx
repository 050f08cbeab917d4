package tamo;

import flash.events.KeyboardEvent;
import flash.text.TextField;
import flash.ui.Keyboard;

/** Typing the Cangjie code of a character or phrase: the question shows the text (and plays its sound), the
    player types the code's letters, which appear as typed, and any of the "|"-separated codes of the answer
    is right (letter case does not matter). A phrase's code has a space between its characters' codes, typed
    with the space bar as in a Cangjie input method. A typed code that matches ends the round at once; Enter
    (or Space where no code has a space) gives up the round with whatever was typed, or, before anything is
    typed, plays the sound again.

    The start screen offers full Cangjie or Quick (速成: the first and last letter of each character's code,
    derived here from the codes the file gives) and the hints: the code spelled with its keys' radicals and a
    keyboard with the next key lit and a wrong key flashing red; where the question file says how the
    characters break into the code (its "parts", Breakdown.hx), the hint line shows the parts and their
    letters instead of the letters' radicals. After a miss, hints or not, a picture shows each character's
    parts and the letters each gives (the letters' radicals where it has no parts), and is reported as
    command "PARTS" (args: Breakdown.text(), e.g. "日A+青QMB", "-" for a character without parts); the hint
    line's parts are reported the same way when a round starts. Keys there: 1 倉頡, 2 速成, 3 hints on or off,
    Enter starts. Under them, when the launcher follows a lesson path, the lessons with their stars and this
    round's lesson; the placement round (a few entries of each lesson, easiest first) ends at its first
    miss. The choice is reported as command "MODE" (args: "cangjie" or "quick", then ",hints" or
    ",nohints"), and every change of what is typed as "TYPED" (args: the typed text), for tests and tools. **/
class CodeGame extends Game {
    var codes:Array<String> = [];
    var typed = "";
    var timedOut = false;
    var typedText:TextField;
    var longest = 0;
    var sound = "";
    var phrases:Bool;
    var quickMode = false;
    var hints = true;
    var keyboard:KeyboardPicture;
    var spelledText:TextField;
    var fullCode = ""; // the first full Cangjie code, which the parts explain
    var breakdown:Null<Array<Null<Array<Breakdown.Part>>>> = null;
    var missed = false; // a miss in this play of the round

    public function new(title:String, phrases:Bool) {
        super(title);
        this.phrases = phrases;
    }

    function modeName():String {
        return quickMode ? "速成" : "倉頡";
    }

    /** The last choice of the pupil, when the launcher gives it, is where the start screen begins. **/
    override function prepare(file:QuestionFile):Int {
        if (file.mode == "quick" || file.mode == "cangjie")
            quickMode = file.mode == "quick";
        if (file.hints == "1" || file.hints == "0")
            hints = file.hints == "1";
        return super.prepare(file);
    }

    override function charsOf(i:Int):Int {
        return file.questions[i].qn.length;
    }

    override function modeOf():String {
        return quickMode ? "quick" : "cangjie";
    }

    override function hintsOf():Bool {
        return hints;
    }

    // ---- start screen ----

    override function intro():Bool {
        Ui.clear(layer);
        var g = layer.graphics;
        g.clear();
        Ui.panel(g, 162, 140, 700, 470, 0xFFFFFF, 1.0, 0xB9C6D3, 40);
        layer.addChild(Ui.centered("選擇輸入法", 40, Ui.ACCENT, 162, 166, 700, true));
        var modes = [
            {quick: false, name: "1　倉頡", note: phrases ? "每個字打完整的倉頡碼，字與字之間按空白鍵" : "打完整的倉頡碼"},
            {quick: true, name: "2　速成", note: phrases ? "每個字打倉頡碼的第一碼和最後一碼，字與字之間按空白鍵" : "打倉頡碼的第一碼和最後一碼"}
        ];
        var y = 240;
        for (m in modes) {
            var chosen = m.quick == quickMode;
            var b = new Button(m.name, 200, 60, chosen ? Ui.ACCENT : 0xA7B4C2, function() {
                quickMode = m.quick;
                intro();
            });
            b.x = 200;
            b.y = y;
            layer.addChild(b);
            var note = Ui.label(m.note + (chosen ? "　✔" : ""), 22, chosen ? Ui.INK : Ui.MUTED, 420);
            note.x = 420;
            note.y = y + 4;
            layer.addChild(note);
            y += 90;
        }
        var h = new Button(hints ? "3　提示：開" : "3　提示：關", 200, 60, hints ? Ui.GOOD : 0xA7B4C2, function() {
            hints = !hints;
            intro();
        });
        h.x = 200;
        h.y = y;
        layer.addChild(h);
        var hnote = Ui.label("顯示字根和鍵盤，亮起的鍵是下一個要按的鍵", 22, hints ? Ui.INK : Ui.MUTED, 420);
        hnote.x = 420;
        hnote.y = y + 4;
        layer.addChild(hnote);
        var go = new Button("開始", 180, 56, Ui.GOOD, start);
        go.x = Ui.WIDTH / 2 - 90;
        go.y = 530;
        layer.addChild(go);
        layer.addChild(Ui.centered("按 1、2 選擇輸入法，按 3 開關提示，按 Enter 開始", 22, Ui.MUTED, 0, 630, Ui.WIDTH));
        if (file.placement)
            drawPlacementNote();
        else if (file.lessons.length > 0)
            drawLessons();
        return true;
    }

    /** The lessons of the path in a strip under the choices: each with its stars, this round's lesson
        marked, the lessons not open yet grey. **/
    function drawLessons():Void {
        var n = file.lessons.length;
        var gap = 8.0;
        var w = Math.min(150.0, (Ui.WIDTH - 48 - gap * (n - 1)) / n);
        var x0 = (Ui.WIDTH - (w * n + gap * (n - 1))) / 2;
        var top = 666.0;
        var g = layer.graphics;
        for (i in 0...n) {
            var x = x0 + i * (w + gap);
            var current = i + 1 == file.lesson;
            var open = file.reached == 0 || i + 1 <= file.reached;
            Ui.panel(g, x, top, w, 92, current ? 0xFFF6D8 : (open ? 0xFFFFFF : 0xE6EAEF), 0.97,
                current ? 0xF5B800 : (open ? 0xB9C6D3 : 0xD0D7DF), 16);
            var name = Ui.label(file.lessons[i], w > 110 ? 15 : 12, open ? Ui.INK : Ui.MUTED, w - 8, current,
                flash.text.TextFormatAlign.CENTER);
            name.x = x + 4;
            name.y = top + 6;
            layer.addChild(name);
            var stars = i < file.stars.length ? file.stars[i] : 0;
            var r = Math.min(11.0, (w - 16) / 7);
            for (k in 0...3)
                Ui.star(g, x + w / 2 + (k - 1) * r * 2.3, top + 72, r, k < stars ? 0xF5B800 : 0xDDE3EA);
        }
        var now = file.lesson > 0 && file.lesson <= n ? file.lessons[file.lesson - 1] : "";
        if (now != "")
            layer.addChild(Ui.centered("這一輪練習：" + now, 20, Ui.ACCENT, 0, 92, Ui.WIDTH, true));
    }

    function drawPlacementNote():Void {
        var g = layer.graphics;
        Ui.panel(g, 162, 666, 700, 84, 0xFFF6D8, 0.97, 0xF5B800, 16);
        layer.addChild(Ui.centered("分級測驗", 26, Ui.ACCENT, 162, 672, 700, true));
        layer.addChild(Ui.centered("每一課考兩題，由最容易到最難，答錯就停。", 20, Ui.INK, 162, 712, 700));
    }

    override function introKey(e:KeyboardEvent):Void {
        switch (e.charCode) {
            case "1".code:
                quickMode = false;
                intro();
            case "2".code:
                quickMode = true;
                intro();
            case "3".code:
                hints = !hints;
                intro();
            default:
                if (e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE)
                    start();
        }
    }

    function start():Void {
        if (state != Intro)
            return;
        Commands.send("MODE", (quickMode ? "quick" : "cangjie") + (hints ? ",hints" : ",nohints"));
        begin();
    }

    // ---- rounds ----

    override function next():Void {
        if (keyboard != null)
            keyboard.dispose();
        keyboard = null;
        // The placement round grows harder until the first miss, and ends there.
        if (file.placement && missed && round < rounds - 1)
            round = rounds - 1;
        super.next();
    }

    override function begin():Void {
        missed = false;
        super.begin();
    }

    override function show(i:Int):Void {
        var q = file.questions[i];
        codes = Cangjie.codes(q.ans, quickMode);
        var full = Cangjie.codes(q.ans, false);
        fullCode = full.length > 0 ? full[0] : "";
        breakdown = Breakdown.of(q.parts, fullCode);
        longest = 0;
        for (c in codes)
            longest = Std.int(Math.max(longest, c.length));
        typed = "";
        timedOut = false;
        var showHints = hints && codes.length > 0;

        var g = layer.graphics;
        g.clear();
        var top = showHints ? 136 : 150;
        var high = showHints ? 160 : 270;
        var size = Math.min(showHints ? 120 : 170, 660 / Math.max(1, q.qn.length));
        Ui.panel(g, 162, top, 700, high, 0xFFFFFF, 1.0, 0xB9C6D3, 40);
        var shown = Ui.centered(q.qn, size, Ui.INK, 162, 0, 700, true);
        shown.y = top + high / 2 - shown.height / 2;
        layer.addChild(shown);

        var typedY = showHints ? 306 : 446;
        var typedH = showHints ? 64 : 86;
        typedText = Ui.centered("", showHints ? 40 : 52, Ui.ACCENT, 262, typedY + 6, 500, true);
        if (codes.length > 0) {
            Ui.panel(g, 262, typedY, 500, typedH, 0xFFFFFF, 1.0, Ui.ACCENT, 30);
            layer.addChild(typedText);
        }
        sound = hasSound(q.audio) ? QuestionFile.DATA + StringTools.trim(q.audio) : "";
        var what = phrases ? "每個字的" + modeName() + "碼，字與字之間按空白鍵" : "它的" + modeName() + "碼";
        var hint = if (codes.length == 0) "這一題沒有輸入碼，按 Enter 繼續"
            else if (sound != "") "打出" + what + "（未打字時按 Enter 再聽一次）"
            else "打出" + what + "（按 Enter 放棄）";
        if (showHints) {
            spelledText = Ui.centered("", 24, Ui.INK, 40, 376, Ui.WIDTH - 80, true);
            layer.addChild(spelledText);
            layer.addChild(Ui.centered(hint, 18, Ui.MUTED, 0, 410, Ui.WIDTH));
            keyboard = new KeyboardPicture();
            layer.addChild(keyboard);
            updateHints();
            if (partsInHint())
                Commands.send("PARTS", Breakdown.text(breakdown, fullCode));
        } else {
            spelledText = null;
            layer.addChild(Ui.centered(hint, 24, Ui.MUTED, 0, 556, Ui.WIDTH));
        }

        if (sound != "") {
            Media.play(sound);
            var again = new Button("再聽一次", 150, 46, 0xF08A24, function() Media.play(sound));
            again.x = 786;
            again.y = typedY + (typedH - 46) / 2;
            layer.addChild(again);
        } else {
            Media.stop();
        }
    }

    static function hasSound(audio:String):Bool {
        audio = StringTools.trim(audio);
        return audio != "" && !StringTools.endsWith(audio, "/");
    }

    /** The spelled code and the lit key for what is typed so far: the code being followed, or Backspace
        when what is typed leads to no code. **/
    function updateHints():Void {
        if (keyboard == null)
            return;
        var t = typed.toLowerCase();
        var code = Cangjie.following(codes, t);
        if (code == null) {
            keyboard.light("\x08");
            spelledText.textColor = Ui.BAD;
            spelledText.text = "打錯了，按退格鍵改正　" + Cangjie.spelled(codes[0]);
            return;
        }
        keyboard.light(t.length < code.length ? code.charAt(t.length) : "");
        spelledText.textColor = Ui.INK;
        if (partsInHint() && code == codes[0]) {
            var html = Breakdown.hintHtml(breakdown, code, t.length);
            // A long phrase's parts keep to one line.
            spelledText.htmlText = html.length > 160 ? "<font size='18'>" + html + "</font>" : html;
            return;
        }
        spelledText.htmlText = "<font color='#2E9E44'>" + Cangjie.spelled(code.substr(0, t.length)) + "</font>"
            + Cangjie.spelled(code.substr(t.length));
    }

    /** Whether the hint line shows the parts: in full Cangjie, where the file gives them. **/
    function partsInHint():Bool {
        return !quickMode && breakdown != null;
    }

    /** After a miss: the picture of how the question's characters break into their code. **/
    override function miss(why:String):Void {
        missed = true;
        super.miss(why);
        if (fullCode == "" || state != Feedback)
            return;
        var g = overlay.graphics;
        Ui.panel(g, 24, 424, 976, 222, 0xFFFFFF, 1.0, Ui.ACCENT);
        var title = Ui.label("拆開來看", 20, Ui.ACCENT, 200, true);
        title.x = 44;
        title.y = 432;
        overlay.addChild(title);
        var bottom = 0.0;
        if (quickMode) {
            overlay.addChild(Ui.centered("速成只打每個字的第一個和最後一個碼：" + codes[0].toUpperCase(), 20, Ui.INK,
                24, 612, 976));
            bottom = 30;
        }
        Breakdown.draw(overlay, file.questions[round].qn, breakdown, fullCode, 24, 456, 976, 180 - bottom);
        Commands.send("PARTS", Breakdown.text(breakdown, fullCode));
    }

    function typedChanged():Void {
        typedText.text = typed.toUpperCase();
        updateHints();
        Commands.send("TYPED", typed);
    }

    override function key(e:KeyboardEvent):Void {
        if (codes.length == 0) {
            if (e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE)
                settle(0, 0, "下一題", true);
            return;
        }
        if (e.keyCode == Keyboard.BACKSPACE) {
            typed = typed.substr(0, typed.length - 1);
            typedChanged();
            return;
        }
        var spaced = Lambda.exists(codes, function(c) return c.indexOf(" ") >= 0);
        var isSpace = e.keyCode == Keyboard.SPACE;
        if (e.keyCode == Keyboard.ENTER || (isSpace && (!spaced || typed == ""))) {
            if (codes.indexOf(typed.toLowerCase()) >= 0)
                hit();
            else if (typed != "") {
                if (wrong == "") // a code left unfinished: what was typed of it
                    wrong = typed;
                miss("答錯了！");
            }
            else if (sound != "")
                Media.play(sound);
            return;
        }
        var c = e.charCode;
        var letter = (c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code);
        if ((!letter && !isSpace) || typed.length >= longest + 2)
            return;
        var ch = isSpace ? " " : String.fromCharCode(c);
        if (keyboard != null) {
            var code = Cangjie.following(codes, typed.toLowerCase());
            if (code == null || code.charAt(typed.length) != ch.toLowerCase())
                keyboard.flash(ch);
        }
        typed += ch;
        // Every key that leads off the code is a wrong key of the round, corrected or not.
        if (Cangjie.following(codes, typed.toLowerCase()) == null)
            wrong += ch;
        typedChanged();
        if (codes.indexOf(typed.toLowerCase()) >= 0)
            hit();
    }

    override function timeUp():Void {
        timedOut = true;
        if (wrong == "")
            wrong = typed;
        super.timeUp();
    }

    /** The code as typed when the round ended, and whether the time ran out, for the kind of a mistake. **/
    override function answerDetailsOf():Array<Array<String>> {
        return [["typed", typed.toLowerCase()], ["timeout", timedOut ? "1" : "0"]];
    }

    override function answerOf(i:Int):String {
        return [for (c in codes) c.toUpperCase() + (hints ? "（" + Cangjie.radicals(c) + "）" : "")].join(" 或 ");
    }
}
