#!/bin/sh
# --help, the manual page and the README agree: the same usage line in all three, every option of
# it described in the page's OPTIONS and the README's table, every key that --help names in both.
# Usage: docs_agree.sh KESTAVIM MAN_PAGE README
game=$1
page=$2
readme=$3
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
[ $faults = 0 ] || exit 1
echo "docs_agree: --help, the manual page and the README show '$usage' and the same keys"
