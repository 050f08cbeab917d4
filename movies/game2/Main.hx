/** Single characters: type the Cangjie code of the character shown (and spoken). **/
class Main extends tamo.CodeGame {
    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super("單字練習區", false);
    }
}
