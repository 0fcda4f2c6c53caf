#!/usr/bin/env bash
# The C library's name, as a program built by this compiler asks for it:
# libc.so.6 on most of Debian's architectures, libc.so.6.1 on alpha. Read
# from the toolchain, whose libc.so is glibc's linker script naming the
# library (or the library itself), and from that library's SONAME.
#   c_library.sh COMPILER READELF
set -euo pipefail
compiler=$1
readelf=$2
file=$("$compiler" -print-file-name=libc.so)
if [ "$file" = libc.so ]; then
    echo "c_library.sh: $compiler finds no libc.so" >&2
    exit 1
fi
library=$(sed -n 's/^GROUP *( *\([^ )]*\).*/\1/p' "$file" 2>/dev/null | head -n 1)
name=$("$readelf" -d "${library:-$file}" | sed -n 's/.*(SONAME) *Library soname: \[\(.*\)\]$/\1/p')
if [ -z "$name" ]; then
    echo "c_library.sh: no SONAME in ${library:-$file}" >&2
    exit 1
fi
echo "$name"
