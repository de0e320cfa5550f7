#!/bin/sh
# The README's demo example ends by itself: the commands it shows make a demo with a closing line,
# and that many frames play the whole run (the simulator, following the demo, ends on the opening
# after the ending with EASY completed in its save), so --play neither stops early nor sits on the
# title after the run.
# Usage: readme_demo.sh KESTAVIM_SIM DATA_DIR SOURCE_DIR OUT_DIR
sim=$1
src=$3
out=$4
rm -rf "$out"
mkdir -p "$out"
cd "$out" || exit 1
ln -s "$2" data
ln -s "$src/tests" tests
fail() { echo "FAIL: $*"; exit 1; }
# The shell lines of the example that make run_0.demo, as a reader would paste them.
sed -n '/^    (printf .# kestavim demo/,/>run_0\.demo$/p' "$src/README.md" | sed 's/^    //' >make_demo.sh
[ -s make_demo.sh ] || fail "the README shows no command that makes run_0.demo"
sh ./make_demo.sh || fail "the README's commands failed"
end=$(sed -n 's/^# end \([0-9][0-9]*\).*/\1/p' run_0.demo | head -n 1)
[ -n "$end" ] || fail "the README's run_0.demo has no closing '# end F' line: --play would never end"
"$sim" --input run_0.demo --frames "$end" --trace trace.jsonl || fail "the simulator refused the README's demo"
last=$(tail -n 1 trace.jsonl)
case $last in
'{"f":'$((end - 1))',"mode":2,'*) ;;
*) fail "after the demo's $end frames the game is not on the opening after the ending: ${last%%\"hit_stop\"*}" ;;
esac
[ "$(od -A n -t d4 -j 20 -N 4 save | tr -d ' ')" = 1 ] || fail "the README's demo does not complete EASY"
echo "readme_demo: the README's run_0.demo ends with '# end $end', the ending left and EASY completed"
