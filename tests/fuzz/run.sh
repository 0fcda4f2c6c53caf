#!/usr/bin/env bash
# Coverage-guided fuzzing of the real executable on its standard input with
# AFL++, built with AddressSanitizer and UndefinedBehaviorSanitizer, for a
# bounded time.
#   tests/fuzz/run.sh [SECONDS] [OUTPUT_DIR]
# Crashes land in OUTPUT_DIR/default/crashes, hangs in .../hangs. The
# exponent -2147483648 runs 2147483647 multiplications by design, and a
# sanitizer build runs it slower, so the time-out allows for several.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
out=${2:-build/fuzz/findings}

command -v afl-fuzz >/dev/null || bash deps.sh fuzz
export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DQUORVELANTIMO_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER=afl-clang-fast++ >/dev/null
cmake --build build/fuzz --target quorvelantimo >/dev/null

mkdir -p "$out"
# The seeds are the fixtures' inputs, all but the worst case's, which each
# run would spend seconds on under the sanitizers.
seeds=build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
for input in tests/dialogue/*.in; do
    [ "${input##*/}" = wrapping_countdown.in ] || cp "$input" "$seeds/"
done
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# UBSan must abort, or AFL would never see what it found.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
status=0
afl-fuzz -V "$seconds" -t 10000 -m none -i "$seeds" -o "$out" -- build/fuzz/quorvelantimo \
    >"$out/afl.log" 2>&1 || status=$?
tail -n 5 "$out/afl.log"
crashes=$(find "$out"/default/crashes -type f -name 'id:*' 2>/dev/null | wc -l)
hangs=$(find "$out"/default/hangs -type f -name 'id:*' 2>/dev/null | wc -l)
grep -E '^(execs_done|corpus_count|bitmap_cvg|run_time)' "$out/default/fuzzer_stats" || true
echo "crashes: $crashes, hangs: $hangs"
[ "$status" -eq 0 ] && [ "$crashes" -eq 0 ]
