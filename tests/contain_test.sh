#!/usr/bin/env bash
# tests/contain.py ends everything a test started: a test that spins past
# its limit, with a daemon that has left its tree spinning too and a child
# that ignores SIGTERM, is ended whole, its trap run first, and all of it
# before CTest's own kill, which would leave the daemon and the stubborn
# child running; a test that ends and leaves a daemon and a child that
# ignores SIGTERM behind keeps its status, and both are ended seconds after
# it; a test whose CTest is killed is ended whole with it; and a test starts
# with SIGPIPE and SIGXFSZ at their defaults, which Python ignores.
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
echo $$ >"$work/test.$status"
# Spinning where it is ended soon; elsewhere it rests instead, rather than
# keep a core busy for seconds.
pass=:
[ "$status" = spin ] || pass='sleep 0.1'
( setsid bash -c 'echo $$ >"$0"; while :; do $1; done' "$work/daemon.$status" "$pass" & )
bash -c 'trap "" TERM; echo $$ >"$0"; while :; do sleep 0.1; done' "$work/stubborn.$status" &
if [ "${status#spin}" != "$status" ]; then
    trap 'echo ran >"$work/trap.$status"' EXIT
    while :; do sleep 0.1; done
fi
while [ ! -s "$work/daemon.$status" ] || [ ! -s "$work/stubborn.$status" ]; do sleep 0.1; done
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

# CTest killed while a test runs: contain.py is told by the kernel (its
# parent's death signal) and ends the test, the daemon and the stubborn
# child with it, which otherwise run on with no one to end them. The parent
# here is a subshell, killed as CTest is, with SIGKILL; the bound is a
# guard, the grace and the report taking 5 s.
(
    "$python" -B "$contain" bash "$work/test.sh" "$work" spin_parent 2>"$work/said.spin_parent" &
    echo $! >"$work/contain.spin_parent"
    wait
) &
parent=$!
# Out of the shell's jobs: its death by SIGKILL is meant, and not reported.
disown "$parent"
(
    while ! running daemon.spin_parent || ! running stubborn.spin_parent; do sleep 0.1; done
    kill -KILL "$parent"
    for _ in $(seq 200); do
        running daemon.spin_parent || running stubborn.spin_parent || running contain.spin_parent ||
            exit 0
        sleep 0.1
    done
    echo "contain: CTest killed: the test still runs 20 s after" >&2
    exit 1
) &
orphaned=$!

# A limit of 4 seconds (up to six grace periods) ends it after 2, then the
# grace.
status=0
start=$SECONDS
QUORVELANTIMO_TEST_TIMEOUT=4 "$python" -B "$contain" bash "$work/test.sh" "$work" spin \
    2>"$work/said.spin" || status=$?
ended_whole spin "$status"
[ $((SECONDS - start)) -lt 30 ] || fail "spin: ended only after $((SECONDS - start)) s"

# What a test leaves gets 2 s to end by itself, then SIGTERM, then SIGKILL
# after the grace (5 s): the stubborn child is gone 7 s after the test. The
# bound is a guard against a wait of half a minute, not a timing.
status=0
start=$SECONDS
"$python" -B "$contain" bash "$work/test.sh" "$work" 3 2>"$work/said" || status=$?
[ "$status" -eq 3 ] || fail "a daemon left: status $status, expected the test's own 3"
for name in daemon stubborn; do
    ! running "$name.3" || fail "a $name left: it is still running"
done
[ $((SECONDS - start)) -lt 20 ] ||
    fail "what the test left was ended only after $((SECONDS - start)) s"
grep -q 'left processes running' "$work/said" || fail "a daemon left: nothing said: $(cat "$work/said")"

# Python ignores SIGPIPE and SIGXFSZ, and what it starts inherits that: a
# test's pipeline whose reader has gone would go on writing, a file past
# its size limit grow unchecked. The test gets the defaults.
ignored=$("$python" -B "$contain" awk '$1 == "SigIgn:" { print $2 }' /proc/self/status)
for signal in PIPE:13 XFSZ:25; do
    (((16#$ignored >> (${signal#*:} - 1) & 1) == 0)) ||
        fail "the test starts with SIG${signal%:*} ignored (SigIgn $ignored)"
done

if wait "$orphaned"; then
    grep -q 'SIGTERM ended the test' "$work/said.spin_parent" ||
        fail "CTest killed: nothing said: $(cat "$work/said.spin_parent")"
else
    failed=1
fi

status=0
wait "$near" || status=$?
ended_whole spin_near "$status"

# Whatever failed above, nothing of it goes on running.
for name in daemon.spin stubborn.spin daemon.spin_near stubborn.spin_near daemon.3 stubborn.3 \
    daemon.spin_parent stubborn.spin_parent contain.spin_parent test.spin_parent; do
    ! running "$name" || kill -KILL "$(cat "$work/$name")"
done
exit "$failed"
