#!/usr/bin/env bash
# Builds the optimised Linux program and starts it. Only the program is
# configured, in a build folder of its own, so that nothing but a compiler,
# CMake and Ninja is needed, and the test suite's build is left alone.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run >/dev/null
exec build/run/quorvelantimo
