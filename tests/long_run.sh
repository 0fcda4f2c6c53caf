#!/usr/bin/env bash
# Many calculations in one run, each one exactly like the first: a base that
# changes every time, squared, then a yes; a no after the last.
#   long_run.sh COUNT [EMULATOR ...] PROGRAM
# CRLF=1 where line breaks are CR LF; IN_BAND_CLEAR=1 where the window is
# cleared by the terminal's sequence in the stream, not a form feed.
set -euo pipefail
count=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$count" 'BEGIN {
    for (i = 1; i <= n; i++) printf "%d 2\n%s\n", i, (i < n ? "y" : "n")
}' >"$work/in"
# The squares stay below 2^31 for the counts used here, so plain arithmetic
# is a fair model of the wrapping one.
awk -v n="$count" -v crlf="${CRLF:-0}" -v in_band="${IN_BAND_CLEAR:-0}" 'BEGIN {
    nl = crlf ? "\r\n" : "\n"
    clear = in_band ? "\033[H\033[2J\033[3J" : "\f"
    rule = "============================================"
    for (i = 1; i <= n; i++) {
        if (i > 1) printf "%s", clear
        printf "Program Mencari Quorvelantimo suatu Bilangan%s%s%s", nl, rule, nl
        printf "Masukkan bilangan    : Jumlah pangkat       : %s", nl
        printf "Hasil dari %d^2       : %d%s%s%s%s", i, i * i, nl, rule, nl, nl
        printf "Ingin coba lagi ? (Y/N) : "
    }
}' >"$work/expected"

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
