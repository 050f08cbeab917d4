package tamo;

import flash.display.GradientType;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.geom.Matrix;
import flash.text.TextField;
import flash.ui.Keyboard;

enum State {
    Loading;
    Failed;
    Intro;
    Playing;
    Feedback;
    Result;
}

/** The frame every typing game runs in: loads the question file, runs the rounds one after the other with a
    countdown each, keeps the score, and ends on a result screen. Escape and the 離開 button leave the game
    (command "QUIT") at any time; Enter on the result screen plays again, and Enter while the note after an
    answer shows goes on at once.

    A game overrides prepare() (how many rounds the file gives), secondsFor(), show() (draw round i into
    `layer`), key() (a key while a round runs) and answerOf() (the answer shown after a miss), and ends each
    round with settle(). A round's countdown starts when show() returns, unless show() called holdClock():
    then it starts at startClock(), when what the pupil needs is on the screen (a picture that has loaded).
    A game with choices before the first round overrides intro() (draw its start screen into `layer` and
    return true; keys then go to introKey() until it calls begin()).

    Commands besides "QUIT", for tests and tools (the launcher ignores them): "READY" (args: number of
    rounds) once the file is read, "QUESTION" (args: the round's number, from 1) when a round starts taking
    keys, "SCORE" (args: "score/total" so far) after each round, "RESULT" (args: "score/total") on the
    result screen, "ERROR" (args: the reason) when the file cannot be used, "INTRO" when a start screen
    waits for its choices, "CLOCK" (args: the round's seconds) when a round's countdown starts.

    "ANSWER" after each round that had an answer (args URL-query encoded: q the question as the file gives it,
    ok 1 or 0, seconds, chars the characters of the question, wrong the wrong keys or characters, mode and
    hints of the code games, then what answerDetailsOf() adds: the code games' typed code and timeout 1 when
    the time ran out): the launcher records it in the pupil's learning record. A game says what it
    asked and what went wrong through questionOf(), charsOf() and `wrong` (set before settle()).

    The note after a wrong or missing answer (「時間到！ 答案…」) stays MISS_NOTE_MS, long enough for a young
    pupil to read it (at least 2.5 s), unless Enter goes on at once. **/
class Game extends Sprite {
    static inline var HIT_NOTE_MS = 800;
    // Three seconds: a young pupil reads the answer in at least two and a half, whatever the player's timer
    // granularity takes off.
    static inline var MISS_NOTE_MS = 3000;
    // The longest a held countdown waits for its picture: a picture that never says it loaded or failed
    // does not stop the game.
    static inline var HOLD_LIMIT_MS = 5000;

    var title:String;
    var verb = "答對";
    var unit = "題";
    var roundWord = "題";
    var file:QuestionFile;
    var rounds = 0;
    var round = -1;
    var score = 0;
    var total = 0;
    var playsLeft = -1; // plays the result screen may still start (counting the one running); -1: no limit
    var state = Loading;
    var layer:Sprite;
    var overlay:Sprite;
    var timer:TimerBar;
    var progress:TextField;
    var scoreText:TextField;
    var pending:haxe.Timer;
    var roundStart = 0.0;
    var wrong = ""; // the wrong keys or characters of the running round, for its ANSWER
    var clockHeld = false;
    var clockStarted = false;
    var holdLimit:haxe.Timer;

    public function new(title:String) {
        super();
        this.title = title;
        if (stage != null)
            init();
        else
            addEventListener(Event.ADDED_TO_STAGE, function(_) init());
    }

    // ---- hooks for the games ----

    function prepare(file:QuestionFile):Int {
        return file.questions.length;
    }

    function secondsFor(i:Int):Float {
        return file.questions[i].time;
    }

    function show(i:Int):Void {}

    function key(e:KeyboardEvent):Void {}

    function answerOf(i:Int):String {
        return "";
    }

    function intro():Bool {
        return false;
    }

    /** Round i's question as the question file gives it, for the ANSWER command. **/
    function questionOf(i:Int):String {
        return file.questions[i].qn;
    }

    /** The characters of round i's question. **/
    function charsOf(i:Int):Int {
        return 1;
    }

    /** The code games' mode ("cangjie" or "quick") and hints, for the ANSWER command. **/
    function modeOf():String {
        return "";
    }

    function hintsOf():Bool {
        return false;
    }

    /** More of the round's ANSWER for a game that has more to say (key and value pairs). **/
    function answerDetailsOf():Array<Array<String>> {
        return [];
    }

    function introKey(e:KeyboardEvent):Void {}

    /** The time of round i ran out: a miss. **/
    function timeUp():Void {
        miss("時間到！");
    }

    // ---- flow ----

    function init():Void {
        stage.stageFocusRect = false;
        drawBackground();
        drawHeader();
        layer = new Sprite();
        addChild(layer);
        overlay = new Sprite();
        addChild(overlay);
        var exit = new Button("離開", 110, 46, Ui.BAD, quit);
        exit.x = Ui.WIDTH - exit.width - 44;
        exit.y = 17;
        addChild(exit);
        stage.addEventListener(KeyboardEvent.KEY_DOWN, keyDown);
        addEventListener(Event.ENTER_FRAME, function(_) {
            if (state == Playing && timer.update())
                timeUp();
        });
        message("載入題目中……", Ui.MUTED);
        QuestionFile.load(loaded, failed);
    }

    function loaded(f:QuestionFile):Void {
        file = f;
        rounds = prepare(f);
        if (rounds <= 0) {
            failed(QuestionFile.URL + ": no questions");
            return;
        }
        Commands.send("READY", Std.string(rounds));
        Ui.clear(overlay);
        state = Intro;
        if (intro())
            Commands.send("INTRO");
        else
            begin();
    }

    function failed(reason:String):Void {
        state = Failed;
        Ui.clear(layer);
        Ui.clear(overlay);
        Ui.panel(overlay.graphics, 160, 250, 704, 260, 0xFFFFFF, 0.95, Ui.BAD);
        overlay.addChild(Ui.centered("無法載入題目", 40, Ui.BAD, 160, 280, 704, true));
        overlay.addChild(Ui.centered(reason, 18, Ui.MUTED, 190, 360, 644));
        overlay.addChild(Ui.centered("按 Esc 或「離開」返回", 24, Ui.INK, 160, 440, 704));
        Commands.send("ERROR", reason);
    }

    function begin():Void {
        round = -1;
        score = 0;
        total = 0;
        next();
    }

    function next():Void {
        cancelPending();
        Ui.clear(layer);
        Ui.clear(overlay);
        round++;
        if (round >= rounds) {
            finish();
            return;
        }
        state = Playing;
        updateBoard();
        wrong = "";
        clockHeld = false;
        clockStarted = false;
        timer.ready(secondsFor(round));
        roundStart = haxe.Timer.stamp();
        show(round);
        Commands.send("QUESTION", Std.string(round + 1));
        if (!clockHeld)
            startClock(round);
    }

    /** Called by show(): the round's countdown waits for startClock() (at most HOLD_LIMIT_MS). **/
    function holdClock():Void {
        clockHeld = true;
        var held = round;
        stopHoldLimit();
        holdLimit = haxe.Timer.delay(function() startClock(held), HOLD_LIMIT_MS);
    }

    /** Starts the countdown of round forRound, once, if that round is still running. **/
    function startClock(forRound:Int):Void {
        if (forRound != round || state != Playing || clockStarted)
            return;
        clockStarted = true;
        stopHoldLimit();
        var seconds = secondsFor(round);
        timer.start(seconds);
        // The pupil's time counts from when the question can be seen.
        roundStart = haxe.Timer.stamp();
        Commands.send("CLOCK", Std.string(seconds));
    }

    function stopHoldLimit():Void {
        if (holdLimit != null)
            holdLimit.stop();
        holdLimit = null;
    }

    /** Ends the running round: adds points out of possible to the score and shows a short note. **/
    function settle(points:Int, possible:Int, note:String, good:Bool):Void {
        if (state != Playing)
            return;
        state = Feedback;
        stopHoldLimit();
        timer.stop();
        score += points;
        total += possible;
        updateBoard();
        Commands.send("SCORE", score + "/" + total);
        if (possible > 0)
            Commands.send("ANSWER", Commands.query([
                ["q", questionOf(round)],
                ["ok", good && points == possible ? "1" : "0"],
                ["seconds", Std.string(Math.round((haxe.Timer.stamp() - roundStart) * 100) / 100)],
                ["chars", Std.string(charsOf(round))],
                ["wrong", wrong],
                ["mode", modeOf()],
                ["hints", hintsOf() ? "1" : "0"]
            ].concat(answerDetailsOf())));
        var g = overlay.graphics;
        Ui.panel(g, 112, 652, 800, 66, good ? 0xE3F6E6 : 0xFDE6E3, 0.97, good ? Ui.GOOD : Ui.BAD);
        overlay.addChild(Ui.centered(note, 30, good ? Ui.GOOD : Ui.BAD, 112, 662, 800, true));
        pending = haxe.Timer.delay(next, good ? HIT_NOTE_MS : MISS_NOTE_MS);
    }

    function hit(note = "答對了！"):Void {
        settle(1, 1, note, true);
    }

    /** A wrong or missing answer; a round without an answer in the file counts for nothing. **/
    function miss(why:String):Void {
        var answer = answerOf(round);
        settle(0, answer == "" ? 0 : 1, answer == "" ? why : why + "　答案：" + answer, false);
    }

    function finish():Void {
        state = Result;
        timer.hide();
        Media.stop();
        if (playsLeft > 0)
            playsLeft--;
        var again = playsLeft != 0;
        var g = overlay.graphics;
        g.beginFill(0x000000, 0.25);
        g.drawRect(0, 0, Ui.WIDTH, Ui.HEIGHT);
        g.endFill();
        Ui.panel(g, 212, 170, 600, 440, 0xFFFFFF, 1.0, Ui.ACCENT, 40);
        overlay.addChild(Ui.centered("遊戲完成！", 48, Ui.ACCENT, 212, 196, 600, true));
        var ratio = total > 0 ? score / total : 0.0;
        var stars = ratio >= 0.9 ? 3 : (ratio >= 0.6 ? 2 : (ratio > 0 ? 1 : 0));
        for (i in 0...3)
            Ui.star(g, 412 + i * 100, 320, 40, i < stars ? 0xF5B800 : 0xDDE3EA);
        overlay.addChild(Ui.centered(verb + " " + score + " / " + total + " " + unit, 36, Ui.INK, 212, 380, 600, true));
        overlay.addChild(Ui.centered("正確率 " + Math.round(ratio * 100) + "%", 24, Ui.MUTED, 212, 432, 600));
        var hint = again ? "按 Enter 再玩一次　　按 Esc 離開" : "按 Esc 離開";
        overlay.addChild(Ui.centered(hint, 22, Ui.INK, 212, 548, 600));
        if (again) {
            var replay = new Button("再玩一次", 180, 52, Ui.GOOD, begin);
            replay.x = Ui.WIDTH / 2 - 90;
            replay.y = 480;
            overlay.addChild(replay);
        }
        Commands.send("RESULT", score + "/" + total);
    }

    function keyDown(e:KeyboardEvent):Void {
        if (e.keyCode == Keyboard.ESCAPE) {
            quit();
            return;
        }
        switch (state) {
            case Intro:
                introKey(e);
            case Playing:
                key(e);
            case Feedback:
                if (e.keyCode == Keyboard.ENTER)
                    next();
            case Result:
                if ((e.keyCode == Keyboard.ENTER || e.keyCode == Keyboard.SPACE) && playsLeft != 0)
                    begin();
            default:
        }
    }

    function quit():Void {
        cancelPending();
        stopHoldLimit();
        Media.stop();
        Commands.quit();
    }

    function cancelPending():Void {
        if (pending != null)
            pending.stop();
        pending = null;
    }

    // ---- drawing ----

    function message(text:String, color:Int):Void {
        Ui.clear(overlay);
        overlay.addChild(Ui.centered(text, 32, color, 0, 360, Ui.WIDTH));
    }

    function updateBoard():Void {
        progress.text = "第 " + (round + 1) + " / " + rounds + " " + roundWord;
        scoreText.text = "得分 " + score;
    }

    function drawBackground():Void {
        var m = new Matrix();
        m.createGradientBox(Ui.WIDTH, Ui.HEIGHT, Math.PI / 2);
        graphics.beginGradientFill(GradientType.LINEAR, [0xEAF5FF, 0xFFF6E0], [1, 1], [0, 255], m);
        graphics.drawRect(0, 0, Ui.WIDTH, Ui.HEIGHT);
        graphics.endFill();
        var dots = [
            [60, 700, 70, 0xFFD166],
            [960, 690, 90, 0x9AD1F5],
            [900, 200, 40, 0xFFB4A2],
            [80, 240, 30, 0xB5E48C]
        ];
        for (d in dots) {
            graphics.beginFill(d[3], 0.35);
            graphics.drawCircle(d[0], d[1], d[2]);
            graphics.endFill();
        }
    }

    function drawHeader():Void {
        var head = new Sprite();
        head.graphics.beginFill(Ui.ACCENT);
        head.graphics.drawRect(0, 0, Ui.WIDTH, 80);
        head.graphics.endFill();
        head.graphics.beginFill(0x000000, 0.12);
        head.graphics.drawRect(0, 80, Ui.WIDTH, 4);
        head.graphics.endFill();
        addChild(head);
        var t = Ui.label(title, 34, 0xFFFFFF, 420, true);
        t.x = 32;
        t.y = 16;
        head.addChild(t);
        progress = Ui.label("", 24, 0xFFFFFF, 190, true);
        progress.x = 470;
        progress.y = 24;
        head.addChild(progress);
        scoreText = Ui.label("", 24, 0xFFF3B0, 160, true);
        scoreText.x = 680;
        scoreText.y = 24;
        head.addChild(scoreText);
        timer = new TimerBar();
        timer.x = 40;
        timer.y = 102;
        addChild(timer);
    }
}
