#!/usr/bin/env bash
# Whole runs of the Linux executable, timed as ratios against yardsticks in
# the same run, and the computation's own benchmark:
#   1. writes: 100,000 piped calculations make exactly 9 writes each (counted
#      with strace), and cost no more than 1.2 times the same writes bare;
#      given a commit, that commit's program too, built in a throwaway work
#      tree, side by side with this one;
#   2. start-up to the first prompt against a minimal C program;
#   3. passes per second of every build of the loop against the plain -O2 one;
#   4. the worst case (exponent -2147483648) as a whole run, on Linux and for
#      the Windows executable under wine, against the plain -O2 loop built by
#      the same compiler, and the two platforms against each other, with
#      wine's own start-up (a run with exponent 1) taken off; and the Linux
#      program built by clang against the one built by GCC;
#   5. the worst case in the web page in Chromium, Firefox and WebKit, from
#      Enter to the result line on the screen, with the program in its worker
#      and in the page (a worker refused), against the Linux program's whole
#      run timed between the pages', and the frames the page drew meanwhile;
#      the page's loop alone in each engine, against the Linux program; the
#      first prompt in each engine against a minimal page of the same
#      terminal (bench/web_start.mjs);
#   6. how soon each engine is idle after Ctrl-C in the middle of long work
#      (bench/web_stop.mjs: within 300 ms);
#   7. what an idle page with its first prompt costs over a minute in
#      Chromium and Firefox, beside a blank page (bench/web_idle.mjs: at most
#      0.6% of a core); then the machine's load, which these figures depend
#      on.
# Usage: bench/run.sh [CALCULATIONS [COMMIT]]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
against=${2:-}
bash deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cmake --preset clang >/dev/null
cmake --build --preset clang >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
npm ci --no-audit --no-fund --loglevel=error
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
# The page's loop alone is a benchmark, which the web build of the suite
# leaves out; its own tree, so that the suite's is not reconfigured.
cmake --preset web -B build/web-bench -DQUORVELANTIMO_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/web-bench --target loop_web >/dev/null
program=build/release/quorvelantimo

work=$(mktemp -d)
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
bash tests/wine_server.sh start
trap 'bash tests/wine_server.sh stop; rm -rf "$work"; [ -z "$against" ] || git worktree remove --force "$work.against" 2>/dev/null' EXIT
cc -o "$work/hello" bench/hello.c
cc -O2 -o "$work/bare_writes" bench/bare_writes.c

# Each calculation a different base squared, then a yes; a no at the end.
awk -v n="$count" 'BEGIN { for (i = 1; i <= n; i++) printf "%d 2\n%s\n", i % 40000, (i < n ? "y" : "n") }' \
    >"$work/in"

echo "== writes per calculation"
strace -f -e trace=write -o "$work/trace" "$program" <"$work/in" >/dev/null
awk '/^([0-9]+ +)?write\(1,/ { print $NF }' "$work/trace" >"$work/sizes"
writes=$(wc -l <"$work/sizes")
echo "$writes writes for $count calculations: $(awk -v w="$writes" -v n="$count" 'BEGIN { printf "%.3f", w / n }') each"

# The sizes of the second calculation's writes (the first has no form feed),
# replayed bare.
sizes=$(sed -n '10,18p' "$work/sizes" | tr '\n' ' ')
echo "sizes of one calculation's writes: $sizes"

against_run=()
if [ -n "$against" ]; then
    git worktree add --detach "$work.against" "$against" >/dev/null
    (
        cd "$work.against"
        cmake --preset release -DBUILD_TESTING=OFF >/dev/null
        cmake --build --preset release --target quorvelantimo >/dev/null
    )
    against_run=(-n against "$work.against/build/release/quorvelantimo <$work/in >/dev/null")
fi
echo "== $count calculations against the same writes bare${against:+, and against the program of $against}"
hyperfine --style basic --warmup 3 --runs 30 --export-csv "$work/writes.csv" \
    -n program "$program <$work/in >/dev/null" \
    -n bare "$work/bare_writes $count $sizes >/dev/null" "${against_run[@]}"
awk -F, -v against="$against" 'NR > 1 { median[$1] = $4 } END {
    printf "ratio program/bare (medians): %.3f\n", median["program"] / median["bare"]
    if (against != "") printf "ratio program/%s (medians): %.3f\n", against, median["program"] / median["against"]
}' "$work/writes.csv"

# With no input the program writes its title, rule and first prompt, finds
# the input ended and stops with status 1, hence -i.
echo "== start-up to the first prompt against a minimal C program"
hyperfine --style basic -N -i --warmup 100 --runs 500 --export-csv "$work/start.csv" \
    -n program "$program" -n hello "$work/hello"
awk -F, 'NR > 1 { median[$1] = $4 } END { printf "ratio program/hello (medians): %.3f\n", median["program"] / median["hello"] }' \
    "$work/start.csv"

echo "== the computation"
build/release/bench/power_bench --benchmark_counters_tabular=true

echo "== the worst case as a whole run, Linux and Windows under wine"
printf '3 -2147483648\nn\n' >"$work/worst"
printf '3 1\nn\n' >"$work/start"
hyperfine --style basic --warmup 3 --runs 15 --export-csv "$work/worst.csv" \
    -n linux "$program <$work/worst >/dev/null" \
    -n linux_plain "build/release/bench/plain_run 3 -2147483648 >/dev/null" \
    -n linux_clang "build/clang/quorvelantimo <$work/worst >/dev/null" \
    -n windows "wine build/windows/quorvelantimo.exe <$work/worst >/dev/null" \
    -n windows_plain "wine build/windows/bench/plain_run.exe 3 -2147483648 >/dev/null" \
    -n windows_start "wine build/windows/quorvelantimo.exe <$work/start >/dev/null"
awk -F, 'NR > 1 { m[$1] = $4 } END {
    net = m["windows"] - m["windows_start"]; plain = m["windows_plain"] - m["windows_start"]
    printf "linux: %.3f s, %.3f of its plain loop (%.3f s)\n", m["linux"], m["linux"] / m["linux_plain"], m["linux_plain"]
    printf "windows net of wine start-up (%.3f s): %.3f s, %.3f of its plain loop (%.3f s net)\n", m["windows_start"], net, net / plain, plain
    printf "ratio windows/linux (net medians): %.3f\n", net / m["linux"]
    printf "ratio clang/gcc, Linux (medians): %.3f\n", m["linux_clang"] / m["linux"]
}' "$work/worst.csv"

echo "== the worst case in the web page, in each engine, against the Linux program"
awk -F, 'NR > 1 && $1 == "linux" { print $4 }' "$work/worst.csv" >"$work/linux_median"
engines=$(sed -n 's/^export const engines = \[\(.*\)\];$/\1/p' tests/web_browsers.mjs | tr -d '",')
for engine in $engines; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    node bench/web_worst.mjs "$engine" build/web/page 9 "$program"
    loop=$(node bench/web_loop.mjs "$engine" build/web-bench/bench/loop_web.js 9)
    echo "$loop"
    loop_ms=$(sed -n 's/.*passes: median \([0-9.]*\) ms.*/\1/p' <<<"$loop")
    awk -v engine="$engine" -v loop="$loop_ms" -v linux="$(cat "$work/linux_median")" \
        'BEGIN { printf "ratio %s/linux, the loop alone (medians): %.2f\n", engine, loop / 1000 / linux }'
done

echo "== the first prompt in each engine, against a minimal page of the same terminal"
for engine in $engines; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    node bench/web_start.mjs "$engine" build/web/page build/web/quorvelantimo.html 9
done

echo "== idle after Ctrl-C during forty pasted worst cases, in each engine"
for engine in $engines; do
    node bench/web_stop.mjs "$engine" build/web/page 7
done

echo "== an idle page with its first prompt, over a minute, beside a blank page"
for engine in chromium firefox; do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    node bench/web_idle.mjs "$engine" build/web/page 60
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
