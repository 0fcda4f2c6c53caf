#!/usr/bin/env bash
# The device failures the console layer claims to handle, made to happen: a
# library preloaded into the program interrupts, shortens or refuses its
# reads and writes (see fault_injection.cpp). Where the program retries, its
# output must still be exactly the fixture's; where it gives up, it must do
# so as designed, and the library's report proves each fault did happen.
#   faults.sh LIBRARY DIALOGUE_DIR PROGRAM
set -euo pipefail
library=$1
dialogues=$2
program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# The program's texts, from the model: unwritable is the complaint's start.
eval "$(python3 -B "$(dirname "$0")/model.py" --texts=shell)"

# run FAULTS INPUT: the program's output, errors, status and the report in $work.
run() {
    local status=0
    # A program that retries a write making no progress would spin for
    # ever: the bound makes that a failure of its own (status 124). One that
    # writes without end meets the file-size limit first (16 MiB, thousands
    # of times any fixture's output), at once and with the disk spared.
    (
        ulimit -f 16384
        FAULTS=$1 FAULTS_REPORT=$work/report LD_PRELOAD=$library \
            exec timeout 60 "$program" <"$2" >"$work/out" 2>"$work/err"
    ) || status=$?
    echo "$status" >"$work/status"
}

# count NAME: how many times the library did NAME in the last run.
count() { awk -v name="$1" '$1 == name { print $2 }' "$work/report"; }

fail() {
    echo "faults: $*" >&2
    failed=1
}

# Survived: the fixture's exact output and status, with at least one of the
# faults named in the last column made.
#   faults                    fixture     status  made
survived=(
    read-eintr                yes_clears  0       reads-interrupted  # every other read retried
    read-eintr                end_at_base 1       reads-interrupted  # the end still seen after a retry
    write-eintr               yes_clears  0       writes-interrupted # every other write retried
    write-byte                yes_clears  0       writes-shortened   # the rest of each write given again
    write-eintr,write-byte    three_wrong 0       writes-shortened   # both at once
)
while [ ${#survived[@]} -gt 0 ]; do
    faults=${survived[0]} fixture=${survived[1]} want=${survived[2]} made=${survived[3]}
    survived=("${survived[@]:4}")
    run "$faults" "$dialogues/$fixture.in"
    what="$faults on $fixture"
    [ "$(cat "$work/status")" = "$want" ] || fail "$what: exit status $(cat "$work/status"), expected $want"
    cmp -s "$dialogues/$fixture.out" "$work/out" || fail "$what: the output differs from $fixture.out"
    [ ! -s "$work/err" ] || fail "$what: unexpected errors: $(cat "$work/err")"
    [ "$(count "$made")" -gt 0 ] || fail "$what: no fault was made ($made is 0): the test proves nothing"
done

# A read that fails is the end of the input: at the first prompt, the
# prompt's line is closed and the calculation is left unfinished.
run read-error "$dialogues/three_four.in"
[ "$(cat "$work/status")" = 1 ] || fail "read-error: exit status $(cat "$work/status"), expected 1"
cmp -s "$dialogues/end_at_base.out" "$work/out" || fail "read-error: the output differs from end_at_base.out"
[ "$(count reads-failed)" -eq 1 ] || fail "read-error: $(count reads-failed) failed reads, expected one, then no more asking"

# A write that makes no progress is given up at once, not retried for ever:
# what was written before it stands, and nothing is written after it.
# The third write is the first prompt; the first two are the title's and the
# rule's lines.
for from in 1 3; do
    run "write-zero=$from" "$dialogues/three_four.in"
    what="write-zero=$from"
    [ "$(cat "$work/status")" = 1 ] || fail "$what: exit status $(cat "$work/status"), expected 1"
    head -n $((from - 1)) "$dialogues/three_four.out" >"$work/before"
    cmp -s "$work/before" "$work/out" || fail "$what: the output is not exactly the $((from - 1)) lines before it"
    [ "$(cat "$work/err")" = "${unwritable}Input/output error" ] ||
        fail "$what: standard error has '$(cat "$work/err")'"
    [ "$(count writes-refused)" -eq 1 ] || fail "$what: $(count writes-refused) refused writes, expected one"
done

exit "$failed"
