#!/usr/bin/env bash
# tests/contain.py ends everything a test started: a test that spins past
# its limit, with a daemon that has left its tree spinning too and a child
# that ignores SIGTERM, is ended whole, its trap run first, and all of it
# before CTest's own kill, which would leave the daemon and the stubborn
# child running; a test that ends and leaves a daemon behind keeps its
# status, and the daemon is ended.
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
# Spinning where it is ended soon; over the long limit it rests instead,
# rather than keep a core busy for 16 s.
pass=:
[ "$status" != spin_near ] || pass='sleep 0.1'
( setsid bash -c 'echo $$ >"$0"; while :; do $1; done' "$work/daemon.$status" "$pass" & )
if [ "${status#spin}" != "$status" ]; then
    bash -c 'trap "" TERM; echo $$ >"$0"; while :; do sleep 0.1; done' "$work/stubborn.$status" &
    trap 'echo ran >"$work/trap.$status"' EXIT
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

# ended_whole CASE STATUS: what the spinning test CASE must have left once
# contain.py ended with STATUS: status 124, nothing of it running, its trap
# run (SIGTERM came first) and the reason said.
ended_whole() {
    local what=$1 status=$2 name
    [ "$status" -eq 124 ] || fail "$what: status $status, expected 124"
    for name in daemon stubborn; do
        [ -s "$work/$name.$what" ] || fail "$what: the $name never started"
        ! running "$name.$what" || fail "$what: the $name is still running"
    done
    [ -s "$work/trap.$what" ] || fail "$what: the test's trap did not run: SIGTERM did not come first"
    grep -q 'the time limit ended the test' "$work/said.$what" ||
        fail "$what: nothing said: $(cat "$work/said.$what")"
}

# A limit above six grace periods (31 s) leaves three before it: SIGTERM at
# 16 s, SIGKILL to the stubborn child at 21 s, and the report, all done
# before CTest kills contain.py itself at 31 s, which `timeout` does here as
# CTest would. With less margin, that kill would come first, and the
# stubborn child would outlive it. Run beside the cases below.
QUORVELANTIMO_TEST_TIMEOUT=31 timeout -s KILL 31 "$python" -B "$contain" \
    bash "$work/test.sh" "$work" spin_near 2>"$work/said.spin_near" &
near=$!

# A limit of 4 seconds (up to six grace periods) ends it after 2, then the
# grace.
status=0
start=$SECONDS
QUORVELANTIMO_TEST_TIMEOUT=4 "$python" -B "$contain" bash "$work/test.sh" "$work" spin \
    2>"$work/said.spin" || status=$?
ended_whole spin "$status"
[ $((SECONDS - start)) -lt 30 ] || fail "spin: ended only after $((SECONDS - start)) s"

status=0
"$python" -B "$contain" bash "$work/test.sh" "$work" 3 2>"$work/said" || status=$?
[ "$status" -eq 3 ] || fail "a daemon left: status $status, expected the test's own 3"
! running daemon.3 || fail "a daemon left: it is still running"
grep -q 'left processes running' "$work/said" || fail "a daemon left: nothing said: $(cat "$work/said")"

status=0
wait "$near" || status=$?
ended_whole spin_near "$status"

# Whatever failed above, nothing of it goes on running.
for name in daemon.spin stubborn.spin daemon.spin_near stubborn.spin_near daemon.3; do
    ! running "$name" || kill -KILL "$(cat "$work/$name")"
done
exit "$failed"
