#!/usr/bin/env bash
# Builds the optimised Linux program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target quorvelantimo >/dev/null
exec build/release/quorvelantimo
