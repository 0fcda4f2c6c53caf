#!/usr/bin/env bash
# The Linux architectures a release ships a package for besides amd64, the
# machine's own: those whose toolchain file, cmake/linux-ARCH.cmake, says
# set(debian_release ON). One line each, with what release.sh, its test and
# deps.sh need of the toolchain file:
#   DEBIAN_ARCHITECTURE QEMU_NAME
# Read with sed, not CMake: deps.sh asks before CMake is installed.
set -euo pipefail
for file in "$(dirname "$0")"/linux-*.cmake; do
    grep -qx 'set(debian_release ON)' "$file" || continue
    line=
    for variable in debian_architecture qemu_name; do
        value=$(sed -n "s/^set($variable \\([^ )]*\\))\$/\\1/p" "$file")
        if [ -z "$value" ]; then
            echo "release_architectures.sh: $file names no $variable" >&2
            exit 1
        fi
        line+="${line:+ }$value"
    done
    echo "$line"
done
