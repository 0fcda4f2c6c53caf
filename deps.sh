#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks for a task:
#   deps.sh run     to build and start the program
#   deps.sh test    to build and run every test, Linux and Windows, and the benchmarks
#   deps.sh bench   to run the benchmarks
#   deps.sh fuzz    to fuzz the program
set -euo pipefail

packages=(cmake ninja-build g++)
case "${1:-run}" in
run) ;;
test)
    packages+=(libgtest-dev googletest libbenchmark-dev g++-mingw-w64-i686-posix
               wine wine32:i386 tmux strace valgrind binutils python3 time util-linux
               clang-format clang-tidy)
    ;;
fuzz)
    packages+=(afl++ clang)
    ;;
bench)
    packages+=(libgtest-dev libbenchmark-dev strace hyperfine gcc)
    ;;
*)
    echo "usage: deps.sh run|test|bench|fuzz" >echo "usage: deps.sh run|test|bench" >&22
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
# wine32 is an i386 package: the Windows executable is 32-bit.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" >/dev/null
