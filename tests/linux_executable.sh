#!/usr/bin/env bash
# The Linux executable needs the C library alone: loading libstdc++, libm
# and libgcc_s for nothing nearly doubles its start-up. A stray exception
# landing pad or a non-inline library call brings them back.
#   linux_executable.sh READELF EXE
set -euo pipefail
needed=$("$1" -d "$2" | awk '/\(NEEDED\)/ { print $NF }' | tr -d '[]' | sort | tr '\n' ' ')
if [ "$needed" != "libc.so.6 " ]; then
    echo "shared libraries needed: $needed(expected only libc.so.6)" >&2
    exit 1
fi
