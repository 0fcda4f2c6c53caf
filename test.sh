#!/usr/bin/env bash
# Builds and runs every test: each workflow preset that CMakePresets.json
# defines, but the releases'. Today that is the optimised Linux build (with
# valgrind's memcheck on the fixtures), the same with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same built by clang, the 32-bit Windows
# executable under wine, the Linux build for each other architecture,
# cross-compiled and run under qemu, and the web page, under Node and in
# three browser engines. The benchmarks are built by the optimised GCC and
# clang builds, not run.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh test
# The page's terminal and the browser's driver, exactly as package-lock.json
# pins them, for the web build's tests.
npm ci --no-audit --no-fund --loglevel=error
# Every workflow the presets file defines, in its order, but the releases'
# (dist-*), which release.sh runs: a target added there is tested here.
workflows=$(cmake --list-presets=workflow | sed -n 's/^  "\([^"]*\)".*/\1/p')
[ -n "$workflows" ] || { echo "test.sh: no workflow presets found" >&2; exit 1; }
for preset in $workflows; do
    case "$preset" in
    dist-*) ;;
    *) cmake --workflow --preset "$preset" ;;
    esac
done
