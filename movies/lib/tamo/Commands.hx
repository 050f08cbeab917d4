package tamo;

/** Messages from a movie to its host. The launcher acts on "QUIT" (games) and "END"/"LEFTCLICK" (opening);
    its player page acts on "FIELD" (where the text field that takes typing is, for the input method); the
    launcher records "ANSWER" (one per answered round) and remembers "MODE" (the code games' choice) in the
    pupil's learning record; the other words ("READY", "RESULT", "ERROR") let tests and tools follow a
    game. **/
class Commands {
    public static function send(command:String, ?args:String):Void {
        flash.Lib.fscommand(command, args == null ? "" : args);
    }

    /** URL-query arguments from pairs of key and value, each value encoded as UTF-8 with "%XX" escapes. **/
    public static function query(pairs:Array<Array<String>>):String {
        return [for (p in pairs) p[0] + "=" + StringTools.urlEncode(p[1])].join("&");
    }

    public static function quit():Void {
        send("QUIT");
    }
}
