#!/usr/bin/env bash
# Builds and runs every test: each workflow preset that CMakePresets.json
# defines, but the releases' and the quick one. Today that is the optimised
# Linux build (with valgrind's memcheck on the fixtures), the same with
# AddressSanitizer and UndefinedBehaviorSanitizer, the same built by clang,
# the 32-bit Windows executable under wine, the Linux build for each other
# architecture, cross-compiled and run under qemu, and the web page, under
# Node and in three browser engines. The benchmarks are built by the
# optimised GCC and clang builds, not run.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh test
# The page's terminal and the browser's driver, exactly as package-lock.json
# pins them, for the web build's tests.
npm ci --no-audit --no-fund --loglevel=error
# One test at a time per core this process may run on (taskset, a cgroup's
# cpuset), not per core of the machine: nearly every test keeps one process
# busy (qemu, wine, a browser), and more of them than cores only stretches
# each toward its guard against a hang.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL
# Every workflow the presets file defines, in its order, but the releases'
# (dist-*), which release.sh runs, and quick, whose tests the release suite
# holds: a target added there is tested here. Each suite runs whatever an
# earlier one gave, so that one red suite hides none after it; the failed
# ones are named at the end.
workflows=$(cmake --list-presets=workflow | sed -n 's/^  "\([^"]*\)".*/\1/p')
[ -n "$workflows" ] || { echo "test.sh: no workflow presets found" >&2; exit 1; }
failed=()
for preset in $workflows; do
    case "$preset" in
    dist-* | quick) ;;
    *) cmake --workflow --preset "$preset" || failed+=("$preset") ;;
    esac
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "test.sh: ${#failed[@]} suite(s) failed: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: every suite passed"
