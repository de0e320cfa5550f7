#!/bin/sh
# The command line's refusals: each bad use ends at once, before any window, with status 2 and one
# line on standard error that says what is wrong; --help and --version print and end with status 0.
# Usage: refusals.sh KESTAVIM OUT_DIR
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cd "$out" || exit 1
printf '# kestavim demo 2\n# start opening\n# seed 1\n# save none\n0 -\n' >v2.demo
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save none\n0 -\n5 Q\n' >badline.demo
printf '# kestavim demo 1\n# start stage difficulty 3 index 0 lives 3\n# seed 1\n# save none\n' >badstart.demo
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save 00\n' >badsave.demo
printf '0 R\n' >plain.txt
mkdir -p readonly
chmod a-w readonly
faults=0
# check "ARGS" "TEXT": status 2, exactly one line on standard error, holding TEXT; no DISPLAY is
# needed (none is given), so nothing was shown.
check() {
    # shellcheck disable=SC2086
    env -u DISPLAY "$game" $1 >stdout.txt 2>stderr.txt
    status=$?
    lines=$(wc -l <stderr.txt)
    if [ $status != 2 ] || [ "$lines" != 1 ] || ! grep -qF -- "$2" stderr.txt || [ -s stdout.txt ]; then
        echo "FAIL: kestavim $1: status $status, $lines lines: $(cat stderr.txt) (want '$2')"
        faults=$((faults + 1))
    fi
}
check "--bogus" "unknown option '--bogus'"
check "--scale" "--scale needs a value"
check "--scale 0" "--scale wants a whole number from 1 to 8, not '0'"
check "--scale 9" "not '9'"
check "--scale 2x" "not '2x'"
check "--scale -1" "not '-1'"
check "--scale 2 --scale 3" "--scale given twice"
check "--windowed --fullscreen" "--windowed and --fullscreen exclude each other"
check "--record" "--record needs a file name"
check "--record a.demo --play v2.demo" "--record and --play exclude each other"
check "--record ." "cannot write the demo .: Is a directory"
# Root writes anywhere; a read-only directory stops everyone else.
[ "$(id -u)" = 0 ] || check "--record readonly/a.demo" "cannot write the demo readonly/a.demo"
check "--record nodir/a.demo" "cannot write the demo nodir/a.demo"
check "--play missing.demo" "cannot read the demo missing.demo"
check "--play ." "cannot read the demo .: not a regular file"
check "--play v2.demo" "v2.demo:1: demo format version 2; this kestavim reads version 1"
check "--play badline.demo" "badline.demo:6: unknown button 'Q'"
check "--play badstart.demo" "badstart.demo:2: want '# start opening'"
check "--play badsave.demo" "badsave.demo:4: want '# save none'"
check "--play plain.txt" "plain.txt:1: not a demo"
# A refused --record leaves no file behind where it could not write, and never touches the save.
[ ! -e readonly/a.demo ] || { echo "FAIL: a refused recording left a file"; faults=$((faults + 1)); }
[ ! -e save ] || { echo "FAIL: a refusal wrote a save"; faults=$((faults + 1)); }
for opt in --help --version; do
    env -u DISPLAY "$game" $opt >stdout.txt 2>stderr.txt
    status=$?
    if [ $status != 0 ] || [ -s stderr.txt ] || ! grep -q kestavim stdout.txt; then
        echo "FAIL: kestavim $opt: status $status"
        faults=$((faults + 1))
    fi
done
chmod u+w readonly
[ $faults = 0 ] || exit 1
echo "comforts_refusals: the bad command lines refused with status 2 and one line; --help and --version print"
