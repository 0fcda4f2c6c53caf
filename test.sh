#!/usr/bin/env bash
# Builds and runs every test: the Linux build, then the 32-bit Windows
# executable under wine.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh test
cmake --workflow --preset release
cmake --workflow --preset windows
