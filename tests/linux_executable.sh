#!/usr/bin/env bash
# The Linux executable needs the C library alone: loading libstdc++, libm
# and libgcc_s for nothing nearly doubles its start-up. A stray exception
# landing pad or a non-inline library call brings them back. Where the
# stack protector's guard lives in the dynamic loader (arm64, ARM, MIPS),
# the program needs that architecture's loader too, and no other; on x86,
# POWER and IBM Z it needs libc.so.6 alone.
#   linux_executable.sh READELF EXE PROCESSOR
set -euo pipefail
readelf=$1
exe=$2
processor=$3
case "$processor" in
x86_64 | i?86 | ppc64le | s390x) loader= ;;
aarch64) loader=ld-linux-aarch64.so.1 ;;
# Hard-float and soft-float ABIs have loaders of their own names.
arm*) loader='ld-linux-armhf.so.3|ld-linux.so.3' ;;
mips | mips64) loader=ld.so.1 ;;
*)
    echo "no dynamic loader known for $processor" >&2
    exit 1
    ;;
esac
needed=$("$readelf" -d "$exe" | awk '/\(NEEDED\)/ { print $NF }' | tr -d '[]' | sort)
failed=0
grep -qx 'libc.so.6' <<<"$needed" || failed=1
while read -r library; do
    [ -z "$library" ] || [ "$library" = libc.so.6 ] && continue
    if [ -z "$loader" ] || ! grep -qxE "$loader" <<<"$library"; then
        failed=1
    fi
done <<<"$needed"
if [ "$failed" -ne 0 ]; then
    echo "shared libraries needed: $(echo $needed) (expected libc.so.6${loader:+, and $loader}, only)" >&2
    exit 1
fi
