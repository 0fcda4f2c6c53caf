#!/usr/bin/env bash
# Many calculations in one run, each one exactly like the first: a base that
# changes every time, squared, then a yes; a no after the last. The model
# says what the whole run must write.
#   long_run.sh COUNT MODEL ... -- [EMULATOR ...] PROGRAM
set -euo pipefail
count=$1
shift
model=()
while [ "$1" != -- ]; do
    model+=("$1")
    shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$count" 'BEGIN {
    for (i = 1; i <= n; i++) printf "%d 2\n%s\n", i, (i < n ? "y" : "n")
}' >"$work/in"
"${model[@]}" dialogue <"$work/in" >"$work/expected"

status=0
"$@" <"$work/in" >"$work/out" || status=$?
if [ "$status" -ne 0 ]; then
    echo "exit status $status, expected 0" >&2
    exit 1
fi
if ! cmp "$work/expected" "$work/out"; then
    diff --text "$work/expected" "$work/out" | head -n 20 >&2
    exit 1
fi
