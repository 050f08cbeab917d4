package tamo;

enum Mark {
    Hit;
    Missed;
    Ahead;
}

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
        var n = 0;
        for (hit in marks(typed, target))
            if (hit == Hit)
                n++;
        return n;
    }

    /** For each character that counts in target: whether the typed text has it (as in matched()), misses
        it although the pupil has typed past it, or has not reached it yet. **/
    public static function marks(typed:String, target:String):Array<Mark> {
        return walk(typed, target).target;
    }

    /** The characters that count in typed and stand for none of target's (an extra or wrong character), as
        their places in typed. **/
    public static function extras(typed:String, target:String):Array<Int> {
        var used = walk(typed, target).typed;
        var out = [];
        var k = 0;
        for (i in 0...(typed == null ? 0 : typed.length)) {
            if (skipped(typed.charCodeAt(i)))
                continue;
            if (!used[k])
                out.push(i);
            k++;
        }
        return out;
    }

    // The longest common subsequence of the counted characters: target's marks, and for each counted typed
    // character whether it is one of target's.
    static function walk(typed:String, target:String):{target:Array<Mark>, typed:Array<Bool>} {
        var a = letters(typed);
        var b = letters(target);
        var out = [for (_ in 0...b.length) Ahead];
        var used = [for (_ in 0...a.length) false];
        // lcs[i][j]: longest common subsequence of a[i..] and b[j..]
        var lcs = [for (_ in 0...a.length + 1) [for (_ in 0...b.length + 1) 0]];
        var i = a.length;
        while (--i >= 0) {
            var j = b.length;
            while (--j >= 0)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : Std.int(Math.max(lcs[i + 1][j], lcs[i][j + 1]));
        }
        var ti = 0;
        var tj = 0;
        var lastTyped = -1;
        var lastTarget = -1;
        while (ti < a.length && tj < b.length) {
            if (a[ti] == b[tj]) {
                out[tj] = Hit;
                used[ti] = true;
                lastTyped = ti;
                lastTarget = tj;
                ti++;
                tj++;
            } else if (lcs[ti + 1][tj] >= lcs[ti][tj + 1]) {
                ti++;
            } else {
                tj++;
            }
        }
        // Typed characters after the last match stand in the places right after it.
        var reached = lastTarget + 1 + (a.length - 1 - lastTyped);
        for (k in 0...Std.int(Math.min(reached, b.length)))
            if (out[k] == Ahead)
                out[k] = Missed;
        return {target: out, typed: used};
    }

    public static function skipped(c:Int):Bool {
        if (c <= 0x20 || c == 0x3000 || c == 0xFEFF)
            return true;
        if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60)
            || (c >= 0x7B && c <= 0x7E))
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
