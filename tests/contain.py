"""Runs one test's command so that nothing it starts outlives it.

    contain.py COMMAND [ARGUMENT ...]

At a test's time limit CTest kills the processes below the test at that
moment. A daemon has left that tree by then (tmux's server, wine's server, a
browser's crash handler), and it goes on running, with whatever runs inside
it: a program spinning in a tmux pane keeps a core busy until someone finds
it. Here the command runs in a session of its own, and this process is a
subreaper: every process orphaned below it, daemons included, becomes its
child instead of init's, so that all the test started stays below it, for
this process to end and for CTest's own kill to find.

When the command ends, when QUORVELANTIMO_TEST_TIMEOUT (CTest's limit for
the test, in seconds) is about to run out, or when this process is told to
stop (Ctrl-C, SIGTERM, or its parent's death), whatever is still below it
gets SIGTERM, so that a script's trap can tidy up, then SIGKILL. Each
process left so is named on standard error. The status is the command's
own; 124 when the time limit ended it; 128 and the number of the signal that
stopped it.
"""

import ctypes
import os
import signal
import sys
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
# From SIGTERM to SIGKILL: time enough for a shell's trap to end its own
# helpers (tmux kill-server) and for a browser's driver to close it.
GRACE = 5
WATCHED = {signal.SIGCHLD, signal.SIGTERM, signal.SIGINT, signal.SIGHUP}


def prctl(option, value):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(option, value, 0, 0, 0) != 0:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))


def below():
    """Every process below this one that has not yet ended, by pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as stat:
                fields = stat.read()
        except OSError:
            continue
        # The name in parentheses may hold blanks and parentheses itself.
        state, parent = fields[fields.rfind(b")") + 2:].split()[:2]
        if state != b"Z":
            children.setdefault(int(parent), []).append(int(entry))
    found = []
    pending = [os.getpid()]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def describe(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
            words = cmdline.read().rstrip(b"\0").replace(b"\0", b" ")
    except OSError:
        return "%d (ended)" % pid
    text = words.decode(errors="replace")
    return "%d %s" % (pid, text if len(text) <= 160 else text[:160] + "...")


def reap(child, status):
    """Collects every child that has ended; the command's status once it has."""
    while True:
        try:
            pid, wait_status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return status
        if pid == 0:
            return status
        if pid == child:
            status = os.waitstatus_to_exitcode(wait_status)


def signal_all(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def wait_for(child, status, left, seconds):
    """Collects what ends within SECONDS; what is left, and the command's status."""
    end = time.monotonic() + seconds
    while left and time.monotonic() < end:
        signal.sigtimedwait({signal.SIGCHLD}, 0.1)
        status = reap(child, status)
        left = below()
    return left, status


def say(lines):
    # CTest, which reads it, may be gone: its end must not end this process.
    try:
        print("\n  ".join(lines), file=sys.stderr, flush=True)
    except OSError:
        pass


def end_all(child, status, why, settle=0):
    """Ends every process still below this one, once SETTLE seconds have
    not ended it: SIGTERM, then SIGKILL once the grace is over, to what is
    left then and to whatever a trap started meanwhile. The command's
    status, should it end on the way."""
    left, status = wait_for(child, status, below(), settle)
    if not left:
        return status
    say(["contain: %s; ending what is left of it:" % why] + [describe(pid) for pid in left])
    signal_all(left, signal.SIGTERM)
    left, status = wait_for(child, status, left, GRACE)
    # What a trap started while it tidied up is ended with the rest.
    for _ in range(100):
        if not left:
            return status
        signal_all(left, signal.SIGKILL)
        left, status = wait_for(child, status, left, 0.1)
    say(["contain: still running after SIGKILL:"] + [describe(pid) for pid in left])
    return status


def run(child, deadline):
    """Waits for the command's end, the deadline or a signal to stop; the
    status to end with, and why the test is being ended, if it is."""
    while True:
        status = reap(child, None)
        if status is not None:
            return status, None
        wait = None if deadline is None else deadline - time.monotonic()
        if wait is not None and wait <= 0:
            return 124, "the time limit ended the test"
        info = signal.sigwaitinfo(WATCHED) if wait is None else signal.sigtimedwait(WATCHED, wait)
        if info is not None and info.si_signo != signal.SIGCHLD:
            return 128 + info.si_signo, "%s ended the test" % signal.Signals(info.si_signo).name


def main():
    command = sys.argv[1:]
    if not command:
        sys.exit(__doc__.strip())
    deadline = None
    timeout = os.environ.get("QUORVELANTIMO_TEST_TIMEOUT")
    if timeout:
        # Done within CTest's limit: SIGTERM, the grace, SIGKILL, the report.
        seconds = float(timeout)
        seconds = seconds - 3 * GRACE if seconds > 6 * GRACE else seconds / 2
        deadline = time.monotonic() + seconds

    parent = os.getppid()
    prctl(PR_SET_CHILD_SUBREAPER, 1)
    # CTest killed or gone: this process is told, and ends the test too.
    prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    signal.pthread_sigmask(signal.SIG_BLOCK, WATCHED)
    if os.getppid() != parent:
        sys.exit(128 + signal.SIGTERM)
    try:
        # Python ignores SIGPIPE and SIGXFSZ; the test gets the defaults.
        child = os.posix_spawnp(command[0], command, os.environ, setsid=True, setsigmask=(),
                                setsigdef=(signal.SIGPIPE, signal.SIGXFSZ))
    except OSError as error:
        sys.exit("contain: cannot run %s: %s" % (command[0], error.strerror))

    status, why = run(child, deadline)
    if why is None:
        # A daemon told to stop by the test's last command may take a moment.
        status = end_all(child, status, "the test ended and left processes running", settle=2)
    else:
        end_all(child, None, why)
    sys.exit(128 - status if status < 0 else status)

if __name__ == "__main__":
    main()
