/** Phrases: type the Cangjie code of the phrase shown (and spoken). **/
class Main extends tamo.CodeGame {
    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super("詞組訓練營", true);
    }
}
