package tamo;

/** Compares typed text with the text to type. Spaces, line ends and punctuation are left out on both sides:
    a pupil without a way to type full-width punctuation still gets every character right. **/
class TextMatch {
    /** The characters that count, in order. **/
    public static function letters(s:String):Array<String> {
        var out = [];
        if (s == null)
            return out;
        for (i in 0...s.length) {
            var c = s.charCodeAt(i);
            if (!skipped(c))
                out.push(s.charAt(i).toLowerCase());
        }
        return out;
    }

    /** How many characters of target the typed text has, in order (longest common subsequence). **/
    public static function matched(typed:String, target:String):Int {
        var a = letters(typed);
        var b = letters(target);
        if (a.length == 0 || b.length == 0)
            return 0;
        var prev = [for (_ in 0...b.length + 1) 0];
        for (i in 0...a.length) {
            var row = [0];
            for (j in 0...b.length)
                row.push(a[i] == b[j] ? prev[j] + 1 : Std.int(Math.max(prev[j + 1], row[j])));
            prev = row;
        }
        return prev[b.length];
    }

    public static function skipped(c:Int):Bool {
        if (c <= 0x20 || c == 0x3000 || c == 0xFEFF)
            return true;
        if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
            return true;
        if (c >= 0x2000 && c <= 0x206F) // general punctuation: dashes, quotes, ellipsis
            return true;
        if (c >= 0x3001 && c <= 0x303F) // CJK punctuation: 、。「」『』…
            return true;
        if (c >= 0xFE30 && c <= 0xFE4F) // CJK compatibility forms
            return true;
        if ((c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40)
            || (c >= 0xFF5B && c <= 0xFF65))
            return true;
        return false;
    }
}
