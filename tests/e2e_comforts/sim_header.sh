#!/bin/sh
# kestavim-sim and a demo's header: without --start it begins where the header says, with the
# header's seed (unless --seed is given) and save record; with --start the header is not followed;
# a header of another format version is refused with status 2 and one line naming the version.
# Usage: sim_header.sh KESTAVIM_SIM DATA_DIR OUT_DIR
sim=$1
out=$3
rm -rf "$out"
mkdir -p "$out"
cd "$out" || exit 1
ln -s "$2" data
faults=0
fault() { echo "FAIL: $*"; faults=$((faults + 1)); }
# first_line TRACE: the trace's first line, the pieces that tell where a run began.
begins() { head -n 1 "$1" | sed 's/^{"f":0,"mode":\([0-9]*\),"enter":[0-9]*,"stage":\([0-9]*\),"diff":\([0-9]*\),.*"lives":\([0-9]*\),.*/mode \1 stage \2 diff \3 lives \4/'; }
body='0 R\n40 RJ\n41 R\n'
# A stage start: as --start stage with the same values.
printf "# kestavim demo 1\n# start stage difficulty 2 index 1 lives 5\n# seed 77\n# save none\n$body" >stage.demo
"$sim" --input stage.demo --frames 120 --trace a.jsonl || fault "the simulator refused stage.demo"
"$sim" --start stage --difficulty 2 --stage-index 1 --lives 5 --seed 77 --input stage.demo --frames 120 \
    --trace b.jsonl || fault "the simulator refused --start stage"
cmp -s a.jsonl b.jsonl || fault "following the header differs from the same --start options"
[ "$(begins a.jsonl)" = "mode 0 stage 1 diff 2 lives 5" ] || fault "stage.demo began with $(begins a.jsonl)"
# The seed: the header's, or --seed's when given (the opening's sparkles draw from the generator).
printf "# kestavim demo 1\n# start title\n# seed 12345\n# save none\n$body" >title.demo
"$sim" --input title.demo --frames 200 --trace c.jsonl --trace-detail
"$sim" --start title --seed 12345 --input title.demo --frames 200 --trace d.jsonl --trace-detail
"$sim" --start title --input title.demo --frames 200 --trace e.jsonl --trace-detail
cmp -s c.jsonl d.jsonl || fault "the header's seed was not used"
cmp -s c.jsonl e.jsonl && fault "seed 12345 and seed 1 give the same title: the check above tells nothing"
[ "$(begins c.jsonl | cut -d' ' -f2)" = 1 ] || fault "title.demo did not begin on the title"
# --start given: the header is not followed (here: the opening, not the title).
"$sim" --start opening --input title.demo --frames 5 --trace f.jsonl
[ "$(begins f.jsonl | cut -d' ' -f2)" = 2 ] || fault "--start opening did not override the header"
# The save record: a swapped key in the header's save makes the title's key row read swapped, and
# the title's save point writes that record.
magic=$(printf KESTAVIMSAVEDATA | od -A n -t x1 | tr -d ' \n')
swapped=${magic}01000000$(printf '%0176d' 0)
printf "# kestavim demo 1\n# start title\n# seed 1\n# save $swapped\n0 -\n" >swap.demo
rm -f save
"$sim" --input swap.demo --frames 3 || fault "the simulator refused swap.demo"
[ "$(od -A n -t u1 -j 16 -N 1 save | tr -d ' ')" = 1 ] || fault "the header's save record was not used"
# Refusals: status 2, one line, the file and line named.
printf '# kestavim demo 3\n0 R\n' >v3.demo
"$sim" --input v3.demo --frames 1 2>err.txt
status=$?
[ $status = 2 ] && [ "$(wc -l <err.txt)" = 1 ] && grep -q 'v3.demo:1: demo format version 3' err.txt ||
    fault "version 3: status $status, $(cat err.txt)"
printf '# kestavim demo 1\n# start opening\n# seed x\n# save none\n' >seed.demo
"$sim" --start stage --input seed.demo --frames 1 2>err.txt
status=$?
[ $status = 2 ] && grep -q 'seed.demo:3: want' err.txt || fault "a bad seed with --start: status $status, $(cat err.txt)"
[ $faults = 0 ] || exit 1
echo "sim_header: the simulator follows a demo's start, seed and save; --start and --seed override; bad headers refused"
