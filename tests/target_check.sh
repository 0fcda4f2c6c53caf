#!/usr/bin/env bash
# The first check of a Linux architecture, in seconds, before its files are
# written or after: what its suite would find in minutes. Debian's name for
# it and the triplet Debian gives it (and the toolchain file's, if there is
# one), the compiler, qemu, the hardening the build gets from the
# toolchain, the C library's name, the program built with warnings as
# errors and run under qemu on a dialogue, the executable's checks and the
# loop's chains.
#   tests/target_check.sh ARCH [QEMU_NAME]
# ARCH is Debian's name (dpkg-architecture -L); QEMU_NAME qemu-user's name
# for it (qemu-NAME), needed only without a toolchain file, where it is
# neither ARCH nor Debian's name of the processor. Leaves nothing behind.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
architecture=${1:?usage: target_check.sh ARCH [QEMU_NAME]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
say() { printf '%-12s %s\n' "$1" "$2"; }
fail() {
    say "$1" "FAILED: $2"
    failed=1
}

if ! grep -qxF "$architecture" <<<"$(dpkg-architecture -L)"; then
    fail name "$architecture is none of Debian's architectures (dpkg-architecture -L)"
    exit 1
fi
triplet=$(dpkg-architecture -a "$architecture" -qDEB_HOST_GNU_TYPE 2>/dev/null)
processor=$(dpkg-architecture -a "$architecture" -qDEB_HOST_GNU_CPU 2>/dev/null)

# The toolchain file as CMake reads it, or one made here as a new one would
# be written.
toolchain=$source/cmake/linux-$architecture.cmake
if [ -f "$toolchain" ]; then
    origin="cmake/linux-$architecture.cmake"
else
    qemu_name=${2:-}
    if [ -z "$qemu_name" ]; then
        for name in "$architecture" "$processor"; do
            if command -v "qemu-$name" >/dev/null; then
                qemu_name=$name
                break
            fi
        done
    fi
    if [ -z "$qemu_name" ]; then
        fail qemu "no qemu-$architecture or qemu-$processor: name it (target_check.sh ARCH QEMU_NAME)"
        exit 1
    fi
    toolchain=$work/linux-$architecture.cmake
    cat >"$toolchain" <<EOF
set(cross_triplet $triplet)
set(qemu_name $qemu_name)
set(debian_architecture $architecture)
set(CMAKE_SYSTEM_PROCESSOR $processor)
include($source/cmake/linux-cross.cmake)
EOF
    origin="no toolchain file yet: tried as $triplet, qemu-$qemu_name, processor $processor"
fi
cat >"$work/read.cmake" <<EOF
include($toolchain)
message("\${cross_triplet}|\${debian_architecture}|\${qemu_name}|\${CMAKE_CROSSCOMPILING_EMULATOR}")
EOF
IFS='|' read -r file_triplet file_architecture qemu_name emulator < <(cmake -P "$work/read.cmake" 2>&1)
say name "$architecture, Debian's; its triplet $triplet ($origin)"
[ "$file_triplet" = "$triplet" ] || fail name "the toolchain file names the triplet $file_triplet"
[ "$file_architecture" = "$architecture" ] ||
    fail name "the toolchain file names debian_architecture $file_architecture"

compiler=$triplet-g++
if ! command -v "$compiler" >/dev/null; then
    fail compiler "no $compiler: apt-get install g++-$triplet (deps.sh test, once the toolchain file names it)"
    exit 1
fi
say compiler "$compiler $("$compiler" -dumpfullversion)"
if [ -z "$emulator" ]; then
    fail qemu "no qemu-$qemu_name: apt-get install qemu-user"
    exit 1
fi
IFS=';' read -r -a emulator <<<"$emulator"
say qemu "${emulator[*]}"
if c_library=$(bash "$source/tests/c_library.sh" "$compiler" "$triplet-readelf"); then
    say 'C library' "$c_library"
else
    fail 'C library' "not found in the toolchain"
fi

# The program as its suite builds it, warnings as errors.
if ! cmake -S "$source" -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF -DQUORVELANTIMO_BENCHMARKS=OFF \
    -DQUORVELANTIMO_DOCUMENTS=OFF >"$work/configure.log" 2>&1; then
    fail configure "$(tail -n 20 "$work/configure.log")"
    exit 1
fi
hardening=$(sed -n 's/^-- Hardening taken: //p' "$work/configure.log")
say hardening "${hardening/; /; }"
if ! cmake --build "$work/build" --target quorvelantimo >"$work/build.log" 2>&1; then
    fail build "$(grep -m 10 -E 'error|warning' "$work/build.log" || tail -n 20 "$work/build.log")"
    exit 1
fi
program=$work/build/quorvelantimo
say build "the program, warnings as errors"

dialogue=$source/tests/dialogue/three_four
if "${emulator[@]}" "$program" <"$dialogue.in" >"$work/out" 2>"$work/err" && cmp -s "$work/out" "$dialogue.out"; then
    say runs "3 to the power 4 under qemu, as tests/dialogue/three_four.out"
else
    fail runs "$(head -c 600 "$work/err")"
fi
taken=$(sed 's/;.*//; s/,//g' <<<"$hardening")
shown=$(tr ' ' '\n' <<<"$taken" | grep -xE 'pie|relro|now|stack_protector' | paste -sd' ')
if bash "$source/tests/executable_linux.sh" "$triplet-readelf" "$compiler" "$program" $taken 2>"$work/err"; then
    say executable "needs $c_library (and at most its loader); shows $shown"
else
    fail executable "$(cat "$work/err")"
fi
if bash "$source/tests/cross_libraries.sh" "/usr/$triplet" "$compiler" "$dialogue.in" "${emulator[@]}" \
    "$program" 2>"$work/err"; then
    say libraries "all from /usr/$triplet under qemu"
else
    fail libraries "$(cat "$work/err")"
fi
objects=$(find "$work/build" -name 'power*.o')
say loop "$(python3 -B "$source/tests/loop_chains.py" "$triplet-objdump" any $objects | paste -sd';' | sed 's/;/; /g')"
exit "$failed"
