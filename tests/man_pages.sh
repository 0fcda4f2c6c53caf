#!/usr/bin/env bash
# The manual pages show the program's texts exactly as it writes them:
# rendered by man at several widths, each text stands whole on one line,
# with its blanks as they are, neither broken across lines nor stretched
# by justification; and man has no warning to give.
#   man_pages.sh PAGE ...
set -euo pipefail
texts=(
    'Program Mencari Quorvelantimo suatu Bilangan'
    '============================================'
    'Masukkan bilangan    : 3'
    'Jumlah pangkat       : 4'
    'Hasil dari 3^4       : 81'
    'Ingin coba lagi ? (Y/N) : x'
    'Kode yang Anda masukkan salah!!'
    'Ingin coba lagi ? (Y/N) : n'
    'Bilangan yang Anda masukkan salah!!'
    'Gunakan bilangan bulat dari -2147483648 sampai 2147483647.'
    'Hasil dari 2^10       : 1024'
    'Hasil dari 2^32       : 0'
    'Ingin coba lagi ? (Y/N) :'
    'Masukkan bilangan'
    'Jumlah pangkat'
)
failed=0
for page in "$@"; do
    for width in 80 60; do
        rendered=$(LC_ALL=C.UTF-8 MANWIDTH=$width MAN_KEEP_FORMATTING= man --warnings -E UTF-8 \
            -l "$page" 2>"${TMPDIR:-/tmp}/man_warnings.$$" | col -bx)
        warnings=$(cat "${TMPDIR:-/tmp}/man_warnings.$$")
        rm -f "${TMPDIR:-/tmp}/man_warnings.$$"
        if [ -n "$warnings" ]; then
            echo "${page##*/} at $width columns: man warns: $warnings" >&2
            failed=1
        fi
        for text in "${texts[@]}"; do
            if ! grep -qF -- "$text" <<<"$rendered"; then
                echo "${page##*/} at $width columns: '$text' is not shown whole" >&2
                failed=1
            fi
        done
    done
done
exit "$failed"
