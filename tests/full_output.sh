#!/usr/bin/env bash
# Output that can't be written is a failure: status 1 and a message on
# standard error, not a silent success.
#   full_output.sh INPUT [EMULATOR ...] PROGRAM
set -uo pipefail
input=$1
shift
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

"$@" <"$input" >/dev/full 2>"$errors"
status=$?
if [ "$status" -ne 1 ]; then
    echo "exit status $status, expected 1" >&2
    exit 1
fi
if ! grep -q 'cannot write to standard output' "$errors"; then
    echo "no message on standard error, got:" >&2
    cat "$errors" >&2
    exit 1
fi
if [ "$(wc -l <"$errors")" -ne 1 ]; then
    echo "expected one line on standard error, got:" >&2
    cat "$errors" >&2
    exit 1
fi
