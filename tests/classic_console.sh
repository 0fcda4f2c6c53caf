#!/usr/bin/env bash
# Runs tests/console_win32_test.cpp's program on a console of its own: wine
# gives a program a console only on a terminal, so it runs in one that
# script(1) makes, 80 by 24, and reports in a file beside it.
#   classic_console.sh EMULATOR... PROGRAM CASE
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command=$(printf '%q ' "$@")
case=${*: -1}
status=0
(cd "$work" && timeout 120 script -qec "stty rows 24 cols 80; $command report" /dev/null \
    </dev/null >/dev/null) || status=$?
if [ "$status" -ne 0 ]; then
    echo "$case console: the program ended with status $status" >&2
    [ ! -s "$work/report" ] || sed "s/^/$case console: /" "$work/report" >&2
fi
exit "$status"
