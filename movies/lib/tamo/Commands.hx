package tamo;

/** Messages from a movie to its host. The launcher acts on "QUIT" (games) and "END"/"LEFTCLICK" (opening);
    its player page acts on "FIELD" (where the text field that takes typing is, for the input method); the
    other words ("READY", "RESULT", "ERROR") let tests and tools follow a game. **/
class Commands {
    public static function send(command:String, ?args:String):Void {
        flash.Lib.fscommand(command, args == null ? "" : args);
    }

    public static function quit():Void {
        send("QUIT");
    }
}
