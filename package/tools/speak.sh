#!/usr/bin/env bash
# Speaks every line of a game's "name<TAB>text" list into <output folder>/<name>.mp3.
#   speak.sh <espeak-ng voice> <list> <output folder> <stamp file>
# The folder is emptied first so that it holds exactly the sounds of the list; two voices run at a time.
set -euo pipefail
voice=$1 list=$2 out=$3 stamp=$4
for tool in espeak-ng lame; do
    command -v "$tool" >/dev/null || { echo "speak.sh: $tool is missing" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"

speak_one() { # <voice> <output folder> <name> <text>
    set -o pipefail
    espeak-ng -v "$1" -s 140 --stdout -- "$4" | lame --quiet -b 48 -m m - "$2/$3.mp3"
}
export -f speak_one

# Every line is exactly "name<TAB>text" with a plain ASCII name (it becomes a file name in the folder, so
# nothing like "../" may pass); anything else stops the build. The text goes to espeak-ng after "--".
sed -e 's/\r$//' -e '/^[[:space:]]*$/d' "$list" |
    awk -F '\t' 'NF != 2 || $1 !~ /^[A-Za-z0-9_-]+$/ { print "speak.sh: bad line: " $0 > "/dev/stderr"; exit 1 }
                 { print $1; print $2 }' |
    tr '\n' '\0' |
    xargs -0 -n 2 -P 2 bash -c 'speak_one "$@"' speak_one "$voice" "$out"
touch "$stamp"
