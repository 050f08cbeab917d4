/** Sentences: type each sentence of the question file. **/
class Main extends tamo.SentenceGame {
    static function main() {
        flash.Lib.current.addChild(new Main());
    }

    function new() {
        super("句子試煉場");
    }
}
