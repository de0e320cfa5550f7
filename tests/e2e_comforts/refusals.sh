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
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save none\n0 -\n# end 1\n' >good.demo
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save none\n0 R\n18446744073709551623 L\n' >wrap.demo
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save none\n0 R\n# end 18446744073709551646\n' >wrapend.demo
printf '# kestavim demo 1\n# start opening\n# seed 1\n# save none\n0 R\n3 R\000J\n' >nul.demo
printf 'the player'"'"'s own save, 108 bytes long............................................................' >save
cp save save.before
ln -s save savelink
mkfifo fifo
mkdir -p readonly
chmod a-w readonly
faults=0
# check "ARGS" "TEXT": status 2, exactly one line on standard error, holding TEXT; no DISPLAY is
# needed (none is given), so nothing was shown.
check() {
    # A refusal comes at once; the limit only keeps a game that waits (on a FIFO) from hanging the suite.
    # shellcheck disable=SC2086
    timeout 120 env -u DISPLAY "$game" $1 >stdout.txt 2>stderr.txt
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
check "--play ." "cannot read the demo .: Is a directory"
check "--play fifo" "cannot read the demo fifo: not a regular file"
check "--play v2.demo" "v2.demo:1: demo format version 2; this kestavim reads version 1"
check "--play badline.demo" "badline.demo:6: unknown button 'Q'"
check "--play badstart.demo" "badstart.demo:2: want '# start opening'"
check "--play badsave.demo" "badsave.demo:4: want '# save none'"
check "--play plain.txt" "plain.txt:1: not a demo"
check "--play wrap.demo" "wrap.demo:6: frame 18446744073709551623 is not a frame number from 0 to 2147483647"
check "--play wrapend.demo" "wrapend.demo:6: want '# end F', F a frame count from 0 to 2147483647"
check "--play nul.demo" "nul.demo:6: unknown button '\\x00'"
check "--demo-save out --windowed" "--demo-save needs --play"
check "--fast --windowed" "--fast needs --play"
# The demo is never the save (nor a link to it), a FIFO (which has no reader here: opening it would
# wait for one) or a device.
check "--record save" "cannot write the demo save: that is the save file"
check "--record savelink" "cannot write the demo savelink: that is the save file"
check "--record fifo" "cannot write the demo fifo: not a regular file"
check "--record /dev/null" "cannot write the demo /dev/null: not a regular file"
# Nor is the record a played demo leaves (--demo-save) ever written over the save.
check "--play good.demo --demo-save save" "cannot write the save record to save: that is the save file"
check "--play good.demo --demo-save savelink" "cannot write the save record to savelink: that is the save file"
check "--play good.demo --demo-save fifo" "cannot write the save record to fifo: not a regular file"
# A demo that takes no bytes (a file size limit of 0, its signal left as a shell leaves it, which
# would end the process) is refused before any window, and the empty file it made is gone again.
# Standard error goes to a pipe: the limit would stop a file taking the message too.
said=$(env -u DISPLAY sh -c "trap - XFSZ; ulimit -f 0; exec \"\$0\" --record full.demo" "$game" 2>&1 >/dev/null; echo "status $?")
if [ "$said" != "$(printf 'kestavim: cannot write the demo full.demo: File too large\nstatus 2')" ]; then
    echo "FAIL: --record under ulimit -f 0: $said"
    faults=$((faults + 1))
fi
[ ! -e full.demo ] || { echo "FAIL: a recording refused under ulimit -f 0 left full.demo"; faults=$((faults + 1)); }
# Before there is a save, the save's name (or a dangling link that the save is) is refused too, and
# no empty save is left in its place.
mkdir nosave
(cd nosave && ln -s target save && env -u DISPLAY "$game" --record target 2>../stderr.txt; echo "status $?" >>../stderr.txt)
(cd nosave && rm save && env -u DISPLAY "$game" --record ./save 2>>../stderr.txt; echo "status $?" >>../stderr.txt)
want=$(printf 'kestavim: cannot write the demo target: that is the save file\nstatus 2\nkestavim: cannot write the demo ./save: that is the save file\nstatus 2')
[ "$(cat stderr.txt)" = "$want" ] || { echo "FAIL: --record of a save not yet there: $(cat stderr.txt)"; faults=$((faults + 1)); }
[ -z "$(ls nosave)" ] || { echo "FAIL: a refused --record of the save left: $(ls nosave)"; faults=$((faults + 1)); }
cmp -s save save.before || { echo "FAIL: a refused recording changed the save"; faults=$((faults + 1)); }
# A refused --record leaves no file behind where it could not write, and never touches the save.
[ ! -e readonly/a.demo ] || { echo "FAIL: a refused recording left a file"; faults=$((faults + 1)); }
[ "$(ls -d save* | tr '\n' ' ')" = "save save.before savelink " ] ||
    { echo "FAIL: a refusal wrote a save: $(ls -d save*)"; faults=$((faults + 1)); }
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
