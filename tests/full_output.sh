#!/usr/bin/env bash
# Output that can't be written is a failure: status 1 and a message on
# standard error, not a silent success. Both a full device and a pipe whose
# reader has gone.
#   full_output.sh INPUT [EMULATOR ...] PROGRAM
set -uo pipefail
input=$1
shift
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# The program's texts, from the model: unwritable is the complaint's start,
# before the system's reason.
eval "$(python3 -B "$(dirname "$0")/model.py" --texts=shell)"

check() {
    local what=$1 status=$2
    if [ "$status" -ne 1 ]; then
        echo "$what: exit status $status, expected 1" >&2
        exit 1
    fi
    local said
    said=$(cat "$errors")
    if [[ $said != "$unwritable"?* ]] || [ "$(wc -l <"$errors")" -ne 1 ]; then
        echo "$what: expected one line on standard error, '$unwritable' and a reason, got:" >&2
        cat "$errors" >&2
        exit 1
    fi
}

# Bounded: a program that retried a refused write for ever would hang the
# suite; timed out, it fails with status 124.
status=0
timeout 120 "$@" <"$input" >/dev/full 2>"$errors" || status=$?
check /dev/full "$status"

# The read end is closed before the program starts, so no write can land.
status=0
python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
with open(sys.argv[1], "rb") as given, open(sys.argv[2], "wb") as errors:
    try:
        sys.exit(subprocess.run(sys.argv[3:], stdin=given, stdout=write_end, stderr=errors,
                                timeout=120).returncode)
    except subprocess.TimeoutExpired:
        sys.exit(124)
' "$input" "$errors" "$@" || status=$?
check "closed pipe" "$status"
