package tamo;

import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;

typedef Question = {
    var time:Float;
    var qn:String;
    var ans:String;
    var audio:String;
    /** How the characters break into the first code of ans ("日A+青QMB", Breakdown.hx); "" when not given. **/
    var parts:String;
}

/** The game's "data/typing.xml": either a list of questions (<typing><questions><question .../>) or, for
    the poem game, <game graphic="..." retry="..."><text>...</text></game>, whose <game> may also give the
    poem's title and author and "seconds", the time per character of a line (0 when not given: the game's
    own). Paths inside are relative to the data folder. **/
class QuestionFile {
    public static inline var URL = "data/typing.xml";
    public static inline var DATA = "data/";

    public var questions:Array<Question> = [];
    public var text = "";
    public var graphic = "";
    public var retry = 1;
    public var title = "";
    public var author = "";
    public var seconds = 0.0;
    public var isPoem = false;
    /** The code games' start choices from the <game> element of a question list: mode "cangjie" or "quick",
        hints "1" or "0" (the pupil's last choice, which the launcher remembers); empty when not given. **/
    public var mode = "";
    public var hints = "";
    /** The lesson path of the code games, when the launcher follows one: the lessons' names and stars (0
        to 3) in path order, the lesson this round is from and the first one not done yet (both from 1; 0
        when not given); placement: this round is the placement round (a few entries of each lesson). **/
    public var lessons:Array<String> = [];
    public var stars:Array<Int> = [];
    public var lesson = 0;
    public var reached = 0;
    public var placement = false;

    function new() {}

    /** Reads the file's text; throws a message when it is not a question file. **/
    public static function parse(raw:String):QuestionFile {
        if (raw == null)
            throw "empty file";
        if (raw.charCodeAt(0) == 0xFEFF)
            raw = raw.substr(1);
        var root:Xml = null;
        try {
            for (e in Xml.parse(raw).elements()) {
                root = e;
                break;
            }
        } catch (e:Dynamic) {
            throw "not well-formed XML (" + Std.string(e) + ")";
        }
        if (root == null)
            throw "no root element";
        var file = new QuestionFile();
        switch (root.nodeName) {
            case "typing":
                for (g in root.elementsNamed("game")) {
                    file.mode = value(g.get("mode"));
                    file.hints = value(g.get("hints"));
                    var names = value(g.get("lessons"));
                    file.lessons = names == "" ? [] : names.split("|");
                    file.stars = [for (s in value(g.get("stars")).split("|")) Std.int(number(s, 0))];
                    file.lesson = Std.int(number(g.get("lesson"), 0));
                    file.reached = Std.int(number(g.get("reached"), 0));
                    file.placement = value(g.get("placement")) == "1";
                }
                for (list in root.elementsNamed("questions"))
                    for (q in list.elementsNamed("question"))
                        file.questions.push({
                            time: number(q.get("time"), 10),
                            qn: value(q.get("qn")),
                            ans: value(q.get("ans")),
                            audio: value(q.get("audio")),
                            parts: value(q.get("parts"))
                        });
                if (file.questions.length == 0)
                    throw "no questions";
            case "game":
                file.isPoem = true;
                file.graphic = value(root.get("graphic"));
                file.retry = Std.int(number(root.get("retry"), 1));
                file.title = StringTools.trim(value(root.get("title")));
                file.author = StringTools.trim(value(root.get("author")));
                file.seconds = Math.max(0, number(root.get("seconds"), 0));
                for (t in root.elementsNamed("text")) {
                    var buf = new StringBuf();
                    for (n in t)
                        if (n.nodeType == Xml.PCData || n.nodeType == Xml.CData)
                            buf.add(n.nodeValue);
                    file.text = buf.toString();
                }
                if (StringTools.trim(file.text) == "")
                    throw "no text";
            default:
                throw "unknown root <" + root.nodeName + ">";
        }
        return file;
    }

    public static function load(onDone:QuestionFile->Void, onFail:String->Void):Void {
        var loader = new URLLoader();
        loader.addEventListener(Event.COMPLETE, function(_) {
            var file:QuestionFile = null;
            try {
                file = parse(Std.string(loader.data));
            } catch (e:Dynamic) {
                onFail(URL + ": " + Std.string(e));
                return;
            }
            onDone(file);
        });
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) onFail(URL + ": " + e.text));
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR,
            function(e:SecurityErrorEvent) onFail(URL + ": " + e.text));
        try {
            loader.load(new URLRequest(URL));
        } catch (e:Dynamic) {
            onFail(URL + ": " + Std.string(e));
        }
    }

    static function value(s:Null<String>):String {
        return s == null ? "" : s;
    }

    static function number(s:Null<String>, fallback:Float):Float {
        var n = s == null ? Math.NaN : Std.parseFloat(StringTools.trim(s));
        return Math.isNaN(n) ? fallback : n;
    }
}
