#!/usr/bin/env bash
# One wineserver for the whole test run: without it every run of the
# executable starts its own and pays about 2.5 s for it. The server's input
# and output go to /dev/null, or it would hold CTest's output pipe open and
# the run would never end.
#   wine_server.sh start|stop      (WINEPREFIX names the prefix)
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the test prefix}"
case "$1" in
start)
    mkdir -p "$WINEPREFIX"
    # A server left from an earlier run may be about to time out: replace it.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    # It ends itself a minute after the last program, should wine.stop
    # never come (a run broken off): long enough for every gap between
    # tests, which would otherwise start and stop a server each.
    wineserver -p60 </dev/null >/dev/null 2>&1
    # Creates the prefix on the first run; quick once it exists.
    wine wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
