#!/usr/bin/env bash
# Builds and runs every test: the optimised Linux build (with valgrind's
# memcheck on the fixtures), the same with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the 32-bit Windows executable under wine.
# The benchmarks are built with the first, not run.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh test
cmake --workflow --preset release
cmake --workflow --preset sanitize
cmake --workflow --preset windows
