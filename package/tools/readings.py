#!/usr/bin/env python3
"""Writes the Cantonese (Jyutping) and Mandarin (tone-numbered Pinyin) reading of every entry of the spoken
games' lists (content/game2.txt, content/game3.txt) into the lists themselves, as their third and fourth fields.

    readings.py [--check] <list>...

The readings come from Debian's Rime dictionaries: rime-data-jyut6ping3 (Jyutping) and rime-data-terra-pinyin
(Pinyin with tone numbers). A whole-text entry of the dictionary's word lists wins; otherwise every character
takes its most frequent reading. Characters with more than one reading in common use were checked by hand: the
choices below (HAND) overrule the dictionaries, and the script prints every other character whose reading it
had to choose, so that a new entry gets the same care.

The build never runs this script: the lists it writes are the sources. With --check it changes nothing and
fails when a list differs from what it would write.
"""
import re
import sys

RIME = "/usr/share/rime-data/"
CANTONESE = ["jyut6ping3.words.dict.yaml", "jyut6ping3.phrase.dict.yaml", "jyut6ping3.chars.dict.yaml"]
MANDARIN = ["terra_pinyin.dict.yaml"]

# Readings checked by hand, per text: the dictionaries' first choice is wrong or only colloquial here.
HAND = {
    "cantonese": {
        "聽": "teng1",  # to listen (colloquial reading, the one pupils say); ting3 is "to let" only
        "地": "dei6",
        "長": "coeng4",  # long; zoeng2 is "to grow" / "head of"
        "說": "syut3",  # to speak; seoi3 is "to persuade"
        "看": "hon3",  # to look; hon1 is "to watch over"
        "好": "hou2",  # good; hou3 is "to like"
        "少": "siu2",  # few; siu3 is "young"
        "樂": "lok6",  # 快樂 happy; ngok6 is "music"
        "上": "soeng6",  # above, up; soeng5 is the verb "to go up"
        "妹": "mui6",  # the reading of the character on its own; mui1, mui2 are colloquial forms in words
    },
    "mandarin": {
        "地": "di4",  # earth; de5 is the adverb particle only
        "彩虹": "cai3 hong2",  # jiang4 is a dialect reading of 虹
        "歡天喜地": "huan1 tian1 xi3 di4",
        "長": "chang2",  # long; zhang3 is "to grow"
        "說": "shuo1",
        "看": "kan4",
        "好": "hao3",
        "少": "shao3",
        "樂": "le4",
        "快樂": "kuai4 le4",
    },
}


# Characters whose most frequent reading was checked by hand and is right for the lists as they are.
CHECKED = {
    "cantonese": set("下中人他來兄北南去友吃夏大家弟日星校母父生石米紅羊話貓車雨風飯魚鳥卜女廿房打被"),
    "mandarin": set("一上中吃單場大弟校石綠聽車卜女打"),
}


def read_dict(names):
    """text -> [(reading, weight)] in file order, over the named dictionary files."""
    table = {}
    for name in names:
        with open(RIME + name, encoding="utf-8") as f:
            body = False
            for line in f:
                line = line.rstrip("\n")
                if line == "...":
                    body = True
                    continue
                if not body or not line or line.startswith("#"):
                    continue
                fields = line.split("\t")
                if len(fields) < 2:
                    continue
                weight = 100.0
                if len(fields) > 2 and fields[2].strip():
                    w = fields[2].strip()
                    weight = float(w[:-1]) if w.endswith("%") else float(w)
                table.setdefault(fields[0], []).append((fields[1], weight))
    return table


def choose(text, table, hand, asked):
    """The reading of text: by hand, a whole-text entry, or the characters' most frequent readings."""
    if text in hand:
        return hand[text]
    if len(text) > 1 and text in table:
        return max(table[text], key=lambda r: r[1])[0]
    out = []
    for ch in text:
        if ch in hand:
            out.append(hand[ch])
            continue
        readings = table.get(ch)
        if not readings:
            sys.exit("readings.py: no reading for %s (in %s)" % (ch, text))
        if len({r for r, _ in readings}) > 1:
            asked.add(ch)
        out.append(max(readings, key=lambda r: r[1])[0])
    return " ".join(out)


def main(argv):
    check = argv[:1] == ["--check"]
    lists = argv[1:] if check else argv
    if not lists:
        sys.exit(__doc__)
    tables = {"cantonese": read_dict(CANTONESE), "mandarin": read_dict(MANDARIN)}
    asked = {"cantonese": set(), "mandarin": set()}
    stale = []
    for path in lists:
        with open(path, encoding="utf-8", newline="") as f:
            old = f.read()
        lines = []
        for line in old.splitlines():
            if not line.strip():
                continue
            name, text = line.split("\t")[:2]
            jyutping = choose(text, tables["cantonese"], HAND["cantonese"], asked["cantonese"])
            pinyin = choose(text, tables["mandarin"], HAND["mandarin"], asked["mandarin"])
            if not re.fullmatch(r"[a-z]+[1-6]( [a-z]+[1-6])*", jyutping):
                sys.exit("readings.py: odd Jyutping %r for %s" % (jyutping, text))
            if not re.fullmatch(r"[a-zü]+[1-5]( [a-zü]+[1-5])*", pinyin):
                sys.exit("readings.py: odd Pinyin %r for %s" % (pinyin, text))
            lines.append("\t".join([name, text, jyutping, pinyin]))
        new = "\n".join(lines) + "\n"
        if new != old:
            stale.append(path)
            if not check:
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(new)
    for lang in ("cantonese", "mandarin"):
        left = sorted(asked[lang] - set(HAND[lang]) - CHECKED[lang])
        if left:
            print("readings.py: %s readings chosen by frequency, check them: %s" % (lang, " ".join(left)))
    if check and stale:
        sys.exit("readings.py: out of date: " + " ".join(stale))


if __name__ == "__main__":
    main(sys.argv[1:])
