#!/bin/sh
# --help, the manual page and the README agree: the same usage line in all three, every option of
# it described in the page's OPTIONS and the README's table, every key that --help names in both, and
# the game pad's buttons numbered in both as the code numbers them (from 0, as SDL does).
# Usage: docs_agree.sh KESTAVIM MAN_PAGE README SOURCE_DIR
game=$1
page=$2
readme=$3
src=$4
faults=0
fault() { echo "FAIL: $*"; faults=$((faults + 1)); }
help=$("$game" --help) || fault "kestavim --help failed"
usage=$(printf '%s\n' "$help" | head -n 1 | sed 's/^usage: //')
[ -n "$usage" ] || fault "no usage line in --help"
squeeze() { tr -s ' \t' '  ' | sed 's/^ //; s/ $//'; }
manual=$(LC_ALL=C.UTF-8 MANWIDTH=400 man -E UTF-8 -l "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
synopsis=$(printf '%s\n' "$manual" | sed -n '/^SYNOPSIS/{n;p;}' | squeeze)
[ "$synopsis" = "$usage" ] || fault "the page's synopsis '$synopsis' is not --help's '$usage'"
grep -qxF "    $usage" "$readme" || fault "the README does not show the usage line '$usage'"
options=$(printf '%s\n' "$manual" | sed -n '/^OPTIONS/,/^[A-Z]/p')
for opt in $(printf '%s\n' "$usage" | grep -o -- '--[a-z]*'); do
    printf '%s\n' "$options" | grep -q -- "^ *$opt\( \|$\)" || fault "the page's OPTIONS do not describe $opt"
    grep -q -- "^| \`$opt[ \`]" "$readme" || fault "the README's options table does not describe $opt"
    printf '%s\n' "$help" | grep -q -- "^  $opt " || fault "--help does not describe $opt"
done
controls=$(printf '%s\n' "$manual" | sed -n '/^CONTROLS/,/^FILES/p')
for key in P Return F11 Alt+Return Escape; do
    printf '%s\n' "$help" | grep -q -- "$key" || fault "--help does not name the key $key"
    printf '%s\n' "$controls" | grep -q -- "$key" || fault "the page's CONTROLS do not name $key"
    grep -q -- "^| .*$key" "$readme" || fault "the README's controls do not name $key"
done
# The pad: jump and shot are bound to joystick codes 520 + button (input.cpp's default bindings), the
# pause to PAUSE_PAD_BUTTON (main_loop.h). The documents say "buttons J and J jump, buttons S and S
# shoot, [and] button P pauses".
pad_code() { sed -n "s/^ *{$1, \(5[0-9][0-9]\), \(5[0-9][0-9]\),.*/\1 \2/p" "$src/src/platform/input.cpp"; }
code_pad=""
for c in $(pad_code SDLK_z) $(pad_code SDLK_x); do code_pad="$code_pad $((c - 520))"; done
code_pad="$code_pad $(sed -n 's/.*PAUSE_PAD_BUTTON = \([0-9]*\).*/\1/p' "$src/src/platform/main_loop.h")"
[ "$(echo $code_pad | wc -w)" = 5 ] || fault "the pad's buttons not found in the code: '$code_pad'"
pad_words() {
    tr '\n' ' ' | squeeze | grep -o 'buttons [0-9]* and [0-9]* jump, buttons [0-9]* and [0-9]* shoot,\( and\)\? button [0-9]* pauses' |
        head -n 1 | grep -o '[0-9][0-9]*' | tr '\n' ' ' | squeeze
}
readme_pad=$(pad_words <"$readme")
page_pad=$(printf '%s\n' "$controls" | pad_words)
code_pad=$(echo $code_pad)
[ "$readme_pad" = "$code_pad" ] || fault "the README numbers the pad's buttons '$readme_pad', the code '$code_pad'"
[ "$page_pad" = "$code_pad" ] || fault "the manual page numbers the pad's buttons '$page_pad', the code '$code_pad'"
[ $faults = 0 ] || exit 1
echo "docs_agree: --help, the manual page and the README show '$usage', the same keys and pad buttons $code_pad"
