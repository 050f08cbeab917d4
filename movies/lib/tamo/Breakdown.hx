package tamo;

import flash.display.Sprite;

typedef Part = {
    var shape:String;
    var code:String; // lower case
}

/** How a question's characters break into their codes, from the question's "parts" attribute: one item per
    character, a space between, each item the character's parts with the letters each gives ("日A+青QMB"), or
    "-" for a character without one. An item counts only when its parts' letters joined are that character's
    part of the code being shown; any other character is spelled with its keys' radicals, as a part per key.
    The picture is a row of cards: 晴 ＝ [日 A] ＋ [青 QMB], each part's letters with their radicals under them. **/
class Breakdown {
    /** The parts of each character of code (one character's code, or a phrase's with spaces), null where a
        character has none that fits; null as a whole when no character has any. **/
    public static function of(parts:String, code:String):Null<Array<Null<Array<Part>>>> {
        var items = [for (i in StringTools.trim(parts).split(" ")) if (i != "") i];
        var codes = [for (c in code.toLowerCase().split(" ")) if (c != "") c];
        if (items.length == 0 || items.length != codes.length)
            return null;
        var out:Array<Null<Array<Part>>> = [];
        var any = false;
        for (k in 0...items.length) {
            var ps = parse(items[k]);
            if (ps != null && joined(ps) != codes[k])
                ps = null;
            any = any || ps != null;
            out.push(ps);
        }
        return any ? out : null;
    }

    static function parse(item:String):Null<Array<Part>> {
        if (item == "-")
            return null;
        var out:Array<Part> = [];
        for (p in item.split("+")) {
            var i = p.length;
            while (i > 0 && isLetter(p.charCodeAt(i - 1)))
                i--;
            if (i == 0 || i == p.length)
                return null;
            out.push({shape: p.substr(0, i), code: p.substr(i).toLowerCase()});
        }
        return out;
    }

    static function isLetter(c:Int):Bool {
        return (c >= "a".code && c <= "z".code) || (c >= "A".code && c <= "Z".code);
    }

    static function joined(parts:Array<Part>):String {
        return [for (p in parts) p.code].join("");
    }

    /** The parts shown for each character of code: its breakdown, or one part per key (the key's radical). **/
    public static function shown(b:Null<Array<Null<Array<Part>>>>, code:String):Array<Array<Part>> {
        var codes = [for (c in code.toLowerCase().split(" ")) if (c != "") c];
        return [for (k in 0...codes.length)
            if (b != null && k < b.length && b[k] != null) b[k]
            else [for (i in 0...codes[k].length) {shape: Cangjie.radical(codes[k].charAt(i)), code: codes[k].charAt(i)}]];
    }

    /** What the picture shows, as the "PARTS" command reports it: "日A+青QMB", "-" for a character spelled
        with radicals. **/
    public static function text(b:Null<Array<Null<Array<Part>>>>, code:String):String {
        var codes = [for (c in code.toLowerCase().split(" ")) if (c != "") c];
        return [for (k in 0...codes.length)
            if (b != null && k < b.length && b[k] != null) [for (p in b[k]) p.shape + p.code.toUpperCase()].join("+")
            else "-"].join(" ");
    }

    /** The hint line: each character's parts and their letters, the letters already typed in green. **/
    public static function hintHtml(b:Null<Array<Null<Array<Part>>>>, code:String, typed:Int):String {
        var buf = new StringBuf();
        var at = 0; // letters of code passed so far, spaces included
        var chars = shown(b, code);
        for (k in 0...chars.length) {
            if (k > 0) {
                buf.add("　　");
                at++; // the space between characters
            }
            var first = true;
            for (p in chars[k]) {
                if (!first)
                    buf.add(" ＋ ");
                first = false;
                buf.add(p.shape + " ");
                for (i in 0...p.code.length) {
                    var letter = p.code.charAt(i).toUpperCase();
                    buf.add(at < typed ? "<font color='#2E9E44'>" + letter + "</font>" : letter);
                    at++;
                }
            }
        }
        return buf.toString();
    }

    /** The characters of text, a character beyond the BMP (a surrogate pair) as one. **/
    public static function characters(text:String):Array<String> {
        var out:Array<String> = [];
        var i = 0;
        while (i < text.length) {
            var c = text.charCodeAt(i);
            var n = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length ? 2 : 1;
            out.push(text.substr(i, n));
            i += n;
        }
        return out;
    }

    /** Draws the picture of text's characters and their parts into target, centred in the box (x, y, w, h):
        the character, 「＝」, then a card per part with 「＋」 between; characters side by side. **/
    public static function draw(target:Sprite, text:String, b:Null<Array<Null<Array<Part>>>>, code:String,
            x:Float, y:Float, w:Float, h:Float):Void {
        var chars = characters(text);
        var groups = shown(b, code);
        var s = Math.min(64, h / 2.3);
        while (s > 14 && width(groups, s) > w - 40)
            s *= 0.92;
        var cx = x + Math.max(0, (w - width(groups, s)) / 2);
        var top = y + (h - 2.3 * s) / 2;
        var g = target.graphics;
        for (k in 0...groups.length) {
            if (k > 0)
                cx += 0.9 * s;
            target.addChild(Ui.centered(k < chars.length ? chars[k] : "", s * 1.1, Ui.INK, cx, top + 0.3 * s,
                1.3 * s, true));
            cx += 1.3 * s;
            target.addChild(Ui.centered("＝", s * 0.6, Ui.MUTED, cx, top + 0.7 * s, 0.8 * s));
            cx += 0.8 * s;
            // A character without parts shows a plain card per key: the key's radical and its letter.
            var keys = b == null || k >= b.length || b[k] == null;
            for (i in 0...groups[k].length) {
                var p = groups[k][i];
                if (i > 0) {
                    target.addChild(Ui.centered("＋", s * 0.6, Ui.MUTED, cx, top + 0.7 * s, 0.8 * s));
                    cx += 0.8 * s;
                }
                var cw = cardWidth(p, s);
                Ui.panel(g, cx, top, cw, 2.3 * s, keys ? 0xEEF3F8 : 0xFFF8E1, 1.0, keys ? 0xA7B4C2 : 0xF0B43C, 0.3 * s);
                target.addChild(Ui.centered(p.shape, s * 0.9, Ui.INK, cx, top + 0.05 * s, cw, true));
                target.addChild(Ui.centered(p.code.toUpperCase(), s * 0.5, Ui.ACCENT, cx, top + 1.15 * s, cw, true));
                if (!keys)
                    target.addChild(Ui.centered(Cangjie.radicals(p.code), s * 0.32, Ui.MUTED, cx, top + 1.8 * s, cw));
                cx += cw;
            }
        }
    }

    static function cardWidth(p:Part, s:Float):Float {
        return Math.max(1.3 * s, 0.42 * s * p.code.length + 16);
    }

    /** The picture's width at size s. **/
    static function width(groups:Array<Array<Part>>, s:Float):Float {
        var total = 0.0;
        for (k in 0...groups.length) {
            total += (k > 0 ? 0.9 * s : 0) + 1.3 * s + 0.8 * s + 0.8 * s * (groups[k].length - 1);
            for (p in groups[k])
                total += cardWidth(p, s);
        }
        return total;
    }
}
