#!/usr/bin/env bash
# A cross build's suite runs the program on its toolchain's C library, not
# on whatever the machine has installed for that architecture: the loader,
# asked by the emulator to report what it loads, must take every library
# from the toolchain's folder. Its own name it reports as the program asks
# for it, which qemu's -L has already resolved to the toolchain's.
#   cross_libraries.sh FOLDER COMPILER INPUT EMULATOR [OPTION ...] PROGRAM
# FOLDER the toolchain's, /usr/TRIPLET; COMPILER its compiler, which names
# the C library (tests/c_library.sh: libc.so.6.1 on alpha); INPUT a
# dialogue to run.
set -euo pipefail
folder=$1
compiler=$2
input=$3
shift 3
program=${*: -1}
emulator=("${@:1:$#-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${emulator[@]}" -E LD_DEBUG=libs "$program" <"$input" >/dev/null 2>"$work/log" || {
    echo "the program failed under ${emulator[*]}:" >&2
    cat "$work/log" >&2
    exit 1
}
# "calling init: PATH" for each library initialised, the loader among them.
sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$work/log" | sort -u >"$work/loaded"
c_library=$(bash "$(dirname "$0")/c_library.sh" "$compiler" readelf)
if ! grep -q "/${c_library//./\\.}\$" "$work/loaded"; then
    echo "the loader reported no C library ($c_library) loaded:" >&2
    cat "$work/log" >&2
    exit 1
fi
interpreter=$(readelf -l "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
foreign=$(grep -vxF -e "$interpreter" "$work/loaded" | grep -v "^$folder/" || true)
if [ -n "$foreign" ]; then
    echo "libraries loaded from outside $folder, the toolchain's:" $foreign >&2
    exit 1
fi
