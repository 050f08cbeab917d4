#!/usr/bin/env bash
# Speaks the reading of every entry of a spoken game's list into <output folder>/<name>.mp3.
#   speak.sh <espeak-ng voice> <field> <list> <output folder> <stamp file>
#   speak.sh --inputs <espeak-ng voice> <field> <list>
# The list's lines are "name<TAB>text<TAB>jyutping<TAB>pinyin"; <field> (3 or 4) picks the reading the voice
# reads: espeak-ng guesses the readings of characters and guesses wrong for characters with several, so the
# sounds are spoken from the checked reading instead. --inputs prints "name<TAB>input" for every entry, the
# exact text handed to espeak-ng, and speaks nothing.
# The folder is emptied first so that it holds exactly the sounds of the list; two voices run at a time.
set -euo pipefail
inputs_only=false
if [[ ${1:-} == --inputs ]]; then
    inputs_only=true
    shift
    [[ $# == 3 ]] || { echo "usage: speak.sh --inputs <voice> <field> <list>" >&2; exit 2; }
else
    [[ $# == 5 ]] || { echo "usage: speak.sh <voice> <field> <list> <output folder> <stamp file>" >&2; exit 2; }
fi
voice=$1 field=$2 list=$3

# The input of one reading. espeak-ng's Jyutping reader drops the tone of the syllabic nasal ng5 (午, 五), so
# that syllable is handed over as 五, whose one reading it is.
speech_input() {
    sed -E -e 's/(^| )ng5( |$)/\1五\2/g' -e 's/(^| )ng5( |$)/\1五\2/g' <<<"$1"
}

# Every line is exactly "name<TAB>text<TAB>jyutping<TAB>pinyin" with a plain ASCII name (it becomes a file
# name in the folder, so nothing like "../" may pass); anything else stops the build.
entries() {
    sed -e 's/\r$//' -e '/^[[:space:]]*$/d' "$list" |
        awk -F '\t' -v field="$field" '
            NF != 4 || $1 !~ /^[A-Za-z0-9_-]+$/ || $field == "" { print "speak.sh: bad line: " $0 > "/dev/stderr"; exit 1 }
            { print $1 "\t" $field }'
}

if $inputs_only; then
    entries | while IFS=$'\t' read -r name reading; do
        printf '%s\t%s\n' "$name" "$(speech_input "$reading")"
    done
    exit 0
fi

out=$4 stamp=$5
for tool in espeak-ng lame; do
    command -v "$tool" >/dev/null || { echo "speak.sh: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"

speak_one() { # <voice> <output folder> <name> <input>
    set -o pipefail
    espeak-ng -v "$1" -s 140 --stdout -- "$4" | lame --quiet -b 48 -m m - "$2/$3.mp3"
}
export -f speak_one

entries | while IFS=$'\t' read -r name reading; do
    printf '%s\0%s\0' "$name" "$(speech_input "$reading")"
done | xargs -0 -n 2 -P 2 bash -c 'speak_one "$@"' speak_one "$voice" "$out"
touch "$stamp"
