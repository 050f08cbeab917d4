package tamo;

/** The Cangjie keys' radicals and the two ways of typing a code. A code here is what a pupil types: one
    character's letters, or a phrase's characters' codes with a space (the key that commits a character)
    between them. **/
class Cangjie {
    /** The radical of each key A..Z, as the Cangjie 5 table names them (X 難 and Z 重 are the special keys). **/
    public static var RADICALS = "日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜重";

    /** The radical of letter c (either case), or "" for anything else. **/
    public static function radical(c:String):String {
        var i = c.toUpperCase().charCodeAt(0) - "A".code;
        return c.length == 1 && i >= 0 && i < 26 ? RADICALS.charAt(i) : "";
    }

    /** The Quick (速成) form of a code: each character keeps the first and last letter of its code, a
        one-letter code stays as it is. **/
    public static function quick(code:String):String {
        return [for (part in code.split(" ")) part.length > 2 ? part.charAt(0) + part.charAt(part.length - 1) : part].join(" ");
    }

    /** The codes of a question's answer ("|"-separated alternatives), lower case, each once, in the file's
        order; in Quick mode their Quick forms. **/
    public static function codes(answer:String, quickMode:Bool):Array<String> {
        var out:Array<String> = [];
        for (alternative in answer.split("|")) {
            var parts = [for (p in StringTools.trim(alternative).toLowerCase().split(" ")) if (p != "") p];
            if (parts.length == 0)
                continue;
            var code = parts.join(" ");
            if (quickMode)
                code = quick(code);
            if (out.indexOf(code) < 0)
                out.push(code);
        }
        return out;
    }

    /** The code being followed once `typed` is typed: the first that starts with it, or null. **/
    public static function following(codes:Array<String>, typed:String):Null<String> {
        for (c in codes)
            if (StringTools.startsWith(c, typed))
                return c;
        return null;
    }

    /** The radicals of a code's letters: "HBND DYCK" gives "竹月弓木　木卜金大". **/
    public static function radicals(code:String):String {
        var buf = new StringBuf();
        for (i in 0...code.length) {
            var c = code.charAt(i);
            buf.add(c == " " ? "　" : radical(c));
        }
        return buf.toString();
    }

    /** A code spelled out with each letter's radical: "HBND DYCK" gives "H竹 B月 N弓 D木　　D木 Y卜 C金 K大". **/
    public static function spelled(code:String):String {
        var buf = new StringBuf();
        for (i in 0...code.length) {
            var c = code.charAt(i);
            buf.add(c == " " ? "　" : c.toUpperCase() + radical(c) + " ");
        }
        return buf.toString();
    }
}
