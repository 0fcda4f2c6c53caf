#!/usr/bin/env bash
# Builds and runs every test: the optimised Linux build (with valgrind's
# memcheck on the fixtures), the same with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same built by clang, the 32-bit Windows
# executable under wine, the Linux build for each of Debian's other release
# architectures, cross-compiled and run under qemu, and the web page, under
# Node and in Chromium. The benchmarks are built with the first, not run.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh test
cmake --workflow --preset release
cmake --workflow --preset sanitize
cmake --workflow --preset clang
cmake --workflow --preset windows
for architecture in arm64 armel armhf i386 mips64el mipsel ppc64el s390x; do
    cmake --workflow --preset "linux-$architecture"
done
# The page's terminal and the browser's driver, exactly as package-lock.json
# pins them, then the web build under Node and in Chromium.
npm ci --no-audit --no-fund --loglevel=error
cmake --workflow --preset web
