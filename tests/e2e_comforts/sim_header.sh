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
# A frame number past 2^64 used to wrap into a small one; it is refused with its line.
printf '0 R\n18446744073709551623 L\n' >wrap.txt
"$sim" --input wrap.txt --frames 10 2>err.txt
status=$?
[ $status = 2 ] && [ "$(cat err.txt)" = "kestavim-sim: wrap.txt:2: frame 18446744073709551623 is not a frame number from 0 to 2147483647" ] ||
    fault "a frame past 2^64: status $status, $(cat err.txt)"
# A control byte in a button column is shown escaped: the message stays one printable line.
printf '0 R\n3 R\000J\n' >nul.txt
"$sim" --input nul.txt --frames 10 2>err.txt
status=$?
[ $status = 2 ] && [ "$(cat err.txt)" = "kestavim-sim: nul.txt:2: unknown button '\\x00' (want letters of LRUDJS, or -)" ] ||
    fault "a NUL button: status $status, $(od -c err.txt | head -n 3)"
# The input is read a line at a time: a 1 GiB file is refused at once, without reading it into
# memory (here, far less memory than the file), and a script from a pipe is read as from a file.
truncate -s 1G big.txt
(ulimit -v 400000; "$sim" --input big.txt --frames 10 2>err.txt)
status=$?
[ $status = 2 ] && [ "$(cat err.txt)" = "kestavim-sim: cannot read the demo big.txt: too large (a demo is at most 64 MiB)" ] ||
    fault "a 1 GiB input: status $status, $(head -c 300 err.txt)"
rm -f big.txt
printf "$body" | "$sim" --start stage --input /dev/stdin --frames 120 --trace g.jsonl || fault "an input from a pipe was refused"
printf "$body" >body.txt
"$sim" --start stage --input body.txt --frames 120 --trace h.jsonl
cmp -s g.jsonl h.jsonl || fault "an input from a pipe plays otherwise than from a file"
[ $faults = 0 ] || exit 1
echo "sim_header: the simulator follows a demo's start, seed and save; --start and --seed override; bad headers refused"
