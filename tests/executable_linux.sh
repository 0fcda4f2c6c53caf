#!/usr/bin/env bash
# The Linux executable needs the C library alone: loading libstdc++, libm
# and libgcc_s for nothing nearly doubles its start-up. A stray exception
# landing pad or a non-inline library call brings them back. Where the
# stack protector's guard lives in the dynamic loader (arm64, ARM, MIPS,
# RISC-V),
# the program also names the loader it asks for (its program interpreter),
# which is loaded anyway; nothing else is allowed. Read from the program
# itself, so that a new architecture needs no table here.
#   executable_linux.sh READELF EXE
set -euo pipefail
readelf=$1
exe=$2
interpreter=$("$readelf" -l "$exe" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
if [ -z "$interpreter" ]; then
    echo "no program interpreter: not a dynamically linked executable" >&2
    exit 1
fi
loader=${interpreter##*/}
needed=$("$readelf" -d "$exe" | awk '/\(NEEDED\)/ { print $NF }' | tr -d '[]' | sort)
failed=0
grep -qx 'libc.so.6' <<<"$needed" || failed=1
while read -r library; do
    [ -z "$library" ] || [ "$library" = libc.so.6 ] || [ "$library" = "$loader" ] || failed=1
done <<<"$needed"
if [ "$failed" -ne 0 ]; then
    echo "shared libraries needed: $(echo $needed) (expected libc.so.6, and at most $loader, only)" >&2
    exit 1
fi
