#!/usr/bin/env bash
# tests/contain.py ends everything a test started: a test that spins past
# its limit, with a daemon that has left its tree spinning too and a child
# that ignores SIGTERM, is ended whole, its trap run first; a test that ends
# and leaves a daemon behind keeps its status, and the daemon is ended.
#   contain_test.sh PYTHON CONTAIN
set -euo pipefail
python=$1
contain=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "contain: $*" >&2
    failed=1
}

# The contained test: it writes the pid of each process it starts into
# $work, so that they can be looked for afterwards.
cat >"$work/test.sh" <<'EOF'
work=$1
status=$2
( setsid bash -c 'echo $$ >"$0"; while :; do :; done' "$work/daemon.$status" & )
if [ "$status" = spin ]; then
    bash -c 'trap "" TERM; echo $$ >"$0"; while :; do sleep 0.1; done' "$work/stubborn.$status" &
    trap 'echo ran >"$work/trap"' EXIT
    while :; do sleep 0.1; done
fi
while [ ! -s "$work/daemon.$status" ]; do sleep 0.1; done
exit "$status"
EOF

# running NAME: the pid kept in $work/NAME still names a live process.
running() {
    local pid
    pid=$(cat "$work/$1" 2>/dev/null) || return 1
    [ -n "$pid" ] && [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ]
}

# A limit of 4 seconds ends it after 2, then the grace.
status=0
start=$SECONDS
QUORVELANTIMO_TEST_TIMEOUT=4 "$python" -B "$contain" bash "$work/test.sh" "$work" spin 2>"$work/said" ||
    status=$?
[ "$status" -eq 124 ] || fail "past the limit: status $status, expected 124"
[ $((SECONDS - start)) -lt 30 ] || fail "past the limit: ended only after $((SECONDS - start)) s"
for name in daemon stubborn; do
    [ -s "$work/$name.spin" ] || fail "past the limit: the $name never started"
    ! running "$name.spin" || fail "past the limit: the $name is still running"
done
[ -s "$work/trap" ] || fail "past the limit: the test's trap did not run: SIGTERM did not come first"
grep -q 'the time limit ended the test' "$work/said" || fail "past the limit: nothing said: $(cat "$work/said")"

status=0
"$python" -B "$contain" bash "$work/test.sh" "$work" 3 2>"$work/said" || status=$?
[ "$status" -eq 3 ] || fail "a daemon left: status $status, expected the test's own 3"
! running daemon.3 || fail "a daemon left: it is still running"
grep -q 'left processes running' "$work/said" || fail "a daemon left: nothing said: $(cat "$work/said")"

# Whatever failed above, nothing of it goes on running.
for name in daemon.spin stubborn.spin daemon.3; do
    ! running "$name" || kill -KILL "$(cat "$work/$name")"
done
exit "$failed"
