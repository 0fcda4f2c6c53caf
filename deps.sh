#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks for a task:
#   deps.sh run       to build and start the program
#   deps.sh test      to build and run every test, Linux and Windows
#   deps.sh release   to build, test and package a release
#   deps.sh bench     to run the benchmarks
#   deps.sh fuzz      to fuzz the program
#   deps.sh fresh     to try the two commands on a freshly bootstrapped Debian
set -euo pipefail

usage="usage: deps.sh run|test|release|bench|fuzz|fresh"
test_packages=(libgtest-dev googletest libbenchmark-dev g++-mingw-w64-i686-posix
               wine wine32:i386 tmux strace valgrind binutils python3 time util-linux
               clang-format clang-tidy qemu-user man-db clang)
packages=(cmake ninja-build g++)
case "${1:-run}" in
run) ;;
test)
    packages+=("${test_packages[@]}")
    ;;
release)
    # git for the source tarball, dpkg-dev for dpkg-shlibdeps, and the
    # checks of what is made.
    packages+=("${test_packages[@]}" git dpkg-dev strip-nondeterminism lintian devscripts
               man-db diffoscope-minimal unzip)
    ;;
bench)
    packages+=(libgtest-dev libbenchmark-dev strace hyperfine gcc clang g++-mingw-w64-i686-posix
               wine wine32:i386)
    ;;
fuzz)
    packages+=(afl++ clang)
    ;;
fresh)
    packages+=(mmdebstrap git)
    ;;
*)
    echo "$usage" >&2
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

# wine32 is an i386 package: the Windows executable is 32-bit.
foreign=false
printf '%s\n' "${missing[@]}" | grep -q ':i386$' && foreign=true

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        # A freshly installed system has no sudo: say what to do instead.
        echo "deps.sh: these Debian packages are missing: ${missing[*]}" >&2
        echo "deps.sh: install them as root, then run this again:" >&2
        "$foreign" && echo "  dpkg --add-architecture i386" >&2
        echo "  apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "installing: ${missing[*]}" >&2
if "$foreign"; then
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" >/dev/null
