#!/usr/bin/env bash
# The Linux executable needs the C library alone: loading libstdc++, libm
# and libgcc_s for nothing nearly doubles its start-up. A stray exception
# landing pad or a non-inline library call brings them back. Where the
# stack protector's guard lives in the dynamic loader (arm64, ARM, MIPS,
# RISC-V), the program also names the loader it asks for (its program
# interpreter), which is loaded anyway; nothing else is allowed. The
# loader is read from the program and the C library's name from the
# toolchain (tests/c_library.sh: libc.so.6.1 on alpha), so that a new
# architecture needs no table here.
# And the hardening the build found the toolchain takes (CMakeLists.txt),
# each as the program shows it: pie, a position-independent executable;
# relro, its read-only segment after relocation; now, every symbol bound at
# start-up; stack_protector, the protector's failure imported. The others
# leave nothing to read here.
#   executable_linux.sh READELF COMPILER EXE [HARDENING ...]
set -euo pipefail
readelf=$1
compiler=$2
exe=$3
shift 3
c_library=$(bash "$(dirname "$0")/c_library.sh" "$compiler" "$readelf")
interpreter=$("$readelf" -l "$exe" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
if [ -z "$interpreter" ]; then
    echo "no program interpreter: not a dynamically linked executable" >&2
    exit 1
fi
loader=${interpreter##*/}
needed=$("$readelf" -d "$exe" | awk '/\(NEEDED\)/ { print $NF }' | tr -d '[]' | sort)
failed=0
grep -qxF "$c_library" <<<"$needed" || failed=1
while read -r library; do
    [ -z "$library" ] || [ "$library" = "$c_library" ] || [ "$library" = "$loader" ] || failed=1
done <<<"$needed"
if [ "$failed" -ne 0 ]; then
    echo "shared libraries needed: $(echo $needed) (expected $c_library, and at most $loader, only)" >&2
    exit 1
fi

dynamic=$("$readelf" -d "$exe")
for feature in "$@"; do
    case $feature in
    pie) grep -q '(FLAGS_1).* PIE' <<<"$dynamic" ;;
    relro) "$readelf" -lW "$exe" | grep -q '^ *GNU_RELRO ' ;;
    now) grep -Eq '\(FLAGS\).* BIND_NOW|\(FLAGS_1\).* NOW' <<<"$dynamic" ;;
    stack_protector) "$readelf" --dyn-syms -W "$exe" | grep -q ' __stack_chk_fail\b' ;;
    *) continue ;;
    esac || {
        echo "built with $feature, which the program does not show" >&2
        failed=1
    }
done
exit "$failed"
