#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks for a task:
#   deps.sh run       to build and start the program
#   deps.sh test      to build and run every test: Linux on every Debian
#                     release architecture, clang, Windows and the web page
#   deps.sh release   to build, test and package a release
#   deps.sh bench     to run the benchmarks
#   deps.sh fuzz      to fuzz the program
#   deps.sh fresh     to try the two commands on a freshly bootstrapped Debian
set -euo pipefail

usage="usage: deps.sh run|test|release|bench|fuzz|fresh"
test_packages=(libgtest-dev googletest libbenchmark-dev g++-mingw-w64-i686-posix
               wine wine32:i386 tmux strace valgrind binutils python3 time util-linux
               clang-format clang-tidy qemu-user man-db clang
               # Debian's names of its architectures and their triplets,
               # which the toolchain files' names are checked against.
               dpkg-dev
               # The user's documents, made from their sources.
               pandoc
               # The web build, its page's terminal from npm, and the three
               # browser engines: Firefox and WebKitGTK run on a virtual
               # display (Xvfb).
               emscripten nodejs chromium firefox-esr webkit2gtk-driver xvfb)
# Debian's cross toolchains, one for each Linux target's toolchain file.
test_packages+=($(sed -n 's/^set(cross_triplet \([^)]*\))$/g++-\1/p' "$(dirname "$0")"/cmake/linux-*.cmake))
packages=(cmake ninja-build g++)
case "${1:-run}" in
run) ;;
test)
    packages+=("${test_packages[@]}")
    ;;
release)
    # git for the source tarball, dpkg-dev for dpkg-shlibdeps, Debian's C
    # library of each architecture packaged, for dpkg-shlibdeps to find and
    # the release's test to run the package on, and the checks of what is
    # made.
    releases=$(bash "$(dirname "$0")"/cmake/release_architectures.sh)
    packages+=("${test_packages[@]}" git dpkg-dev $(awk '{ print "libc6:" $1 }' <<<"$releases")
               strip-nondeterminism lintian devscripts man-db diffoscope-minimal unzip)
    ;;
bench)
    packages+=(libgtest-dev libbenchmark-dev strace hyperfine gcc clang g++-mingw-w64-i686-posix
               wine wine32:i386 emscripten nodejs chromium firefox-esr webkit2gtk-driver xvfb)
    ;;
fuzz)
    packages+=(afl++ clang)
    ;;
fresh)
    packages+=(mmdebstrap git python3)
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac

# npm comes with some builds of Node.js that are not Debian's; it is only
# needed where the command is missing.
case "${1:-run}" in
test | release | bench) command -v npm >/dev/null || packages+=(npm) ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Packages of other architectures (wine32:i386, for the 32-bit Windows
# executable; the C libraries the releases' packages depend on) need those
# architectures added to dpkg first.
foreign=($(printf '%s\n' "${missing[@]}" | sed -n 's/^.*:\([a-z0-9]*\)$/\1/p' | sort -u))

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        # A freshly installed system has no sudo: say what to do instead.
        echo "deps.sh: these Debian packages are missing: ${missing[*]}" >&2
        echo "deps.sh: install them as root, then run this again:" >&2
        for architecture in "${foreign[@]}"; do
            echo "  dpkg --add-architecture $architecture" >&2
        done
        echo "  apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
for architecture in "${foreign[@]}"; do
    dpkg --print-foreign-architectures | grep -qx "$architecture" ||
        "${sudo[@]}" dpkg --add-architecture "$architecture"
done
"${sudo[@]}" apt-get update -qq
# Multiarch installs the C library at one version for every architecture,
# so another architecture's libc6 older than the machine's own can't go
# beside it (Debian 12's armel: its security archive has no armel), and
# neither can one the archive lacks: that architecture can't be released
# here, which is said before anything is installed or built.
own=$(dpkg-query -W -f='${Version}' "libc6:$(dpkg --print-architecture)")
for package in "${missing[@]}"; do
    [[ "$package" == libc6:* ]] || continue
    architecture=${package#libc6:}
    candidate=$(LC_ALL=C apt-cache policy "$package" | sed -n 's/^  Candidate: //p')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then
        echo "deps.sh: $architecture can't be released on this machine: Debian has no $package for it" >&2
        exit 1
    elif dpkg --compare-versions "$candidate" lt "$own"; then
        echo "deps.sh: $architecture can't be released on this machine: Debian's $package is" \
            "$candidate, older than the machine's libc6 $own" >&2
        exit 1
    fi
done
echo "installing: ${missing[*]}" >&2
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" >/dev/null
