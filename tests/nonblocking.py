"""Standard input and output left non-blocking, as a parent that set
O_NONBLOCK on a terminal or a pipe it shares leaves them to the program:
the program must wait for them as for blocking ones, neither taking "not
yet" for the end or for a failure, nor spinning while it waits.

    nonblocking.py DIALOGUE_DIR [EMULATOR ...] PROGRAM

Input: a pipe whose read end is non-blocking, the fixture's input given in
two parts, each after a second with nothing to read. Output: a pipe whose
write end is non-blocking, more than it holds to be written, and read only
after two seconds. Each time the output must be exactly the expected one
with the expected status, and the program's processor time (user and
system, as the kernel counts it) far below the two seconds it waited, which
a program retrying for ever would spend on it. A guard, not a timing.
Natively, each again with the program's first poll interrupted by a signal
(EINTR, which strace makes in the call's place): the wait is made again,
not taken for the end or a failure. Under an emulator strace would
interrupt the emulator's own calls, so those two are left out there.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402  (beside this file)

# Each of the two parts of the wait, in seconds.
PAUSE = 1.0
# Processor seconds the whole run may take: a start of the program, of
# qemu's emulation of it or of a sanitizer's runtime, and its writes, with
# room for a loaded machine.
MOST_BUSY = 0.5
# Against a hang: a program that never ends is ended, and fails.
LIMIT = 60


def finish(child, deadline):
    """The status and the processor seconds of `child`, once it has ended;
    ended first if it is still running at `deadline`."""
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return child.returncode, usage.ru_utime + usage.ru_stime
        if time.monotonic() > deadline:
            child.kill()
        time.sleep(0.05)


def read_all(descriptor, deadline):
    """What the pipe gives until its end, or until `deadline`."""
    got = bytearray()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([descriptor], [], [], deadline - time.monotonic())
        if not ready:
            break
        part = os.read(descriptor, 1 << 16)
        if not part:
            break
        got += part
    return bytes(got)


def slow_input(program, given):
    """Standard input non-blocking and empty, twice: (output, status, busy)."""
    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    deadline = time.monotonic() + LIMIT
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen(program, stdin=read_end, stdout=out)
        os.close(read_end)
        # Cut after a line, so that the second wait is in mid-dialogue.
        cut = given.index(b"\n", len(given) // 2) + 1
        try:
            for part in (given[:cut], given[cut:]):
                time.sleep(PAUSE)
                os.write(write_end, part)
        except BrokenPipeError:
            pass  # it ended without waiting: the output shows how
        os.close(write_end)
        status, busy = finish(child, deadline)
        out.seek(0)
        return out.read(), status, busy


def slow_output(program, given):
    """Standard output non-blocking and full: (output, status, busy)."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    deadline = time.monotonic() + LIMIT
    with tempfile.TemporaryFile() as source:
        source.write(given)
        source.seek(0)
        child = subprocess.Popen(program, stdin=source, stdout=write_end)
    os.close(write_end)
    time.sleep(2 * PAUSE)
    out = read_all(read_end, deadline)
    os.close(read_end)
    status, busy = finish(child, deadline)
    return out, status, busy


def interrupted(program, log):
    """`program` under strace, which fails its first poll with EINTR, as a
    signal with a handler does, and logs each poll to `log`."""
    # LeakSanitizer can't run under ptrace: a sanitized build's leaks are
    # the untraced cases' to find.
    sanitizer = ["-E", "ASAN_OPTIONS=" + os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"] \
        if "ASAN_OPTIONS" in os.environ else []
    return [shutil.which("strace") or "strace", "-f", "--seccomp-bpf", "-o", log, *sanitizer,
            "-e", "trace=poll,ppoll", "-e", "inject=poll,ppoll:error=EINTR:when=1"] + program


def main():
    dialogues, program = sys.argv[1], sys.argv[2:]
    with open(os.path.join(dialogues, "yes_clears.in"), "rb") as given:
        fixture_in = given.read()
    with open(os.path.join(dialogues, "yes_clears.out"), "rb") as expected:
        fixture_out = expected.read()
    # A pipe holds 64 KiB: this writes twice as much and more.
    many = b"3\n4\ny\n" * 600 + b"3\n4\nn\n"
    many_out, many_status = model.dialogue(many)
    assert len(many_out) > 2 * (1 << 16)
    # name, how it is run, input, expected output and status, poll interrupted
    cases = [("empty input", slow_input, fixture_in, fixture_out, 0, False),
             ("full output", slow_output, many, many_out, many_status, False)]
    if len(program) == 1:
        cases += [(name + ", its first poll interrupted", run, given, want, want_status, True)
                  for name, run, given, want, want_status, _ in cases]
    work = tempfile.mkdtemp()
    log = os.path.join(work, "polls")
    failed = False
    for name, run, given, want, want_status, traced in cases:
        out, status, busy = run(interrupted(program, log) if traced else program, given)
        problems = []
        if traced:
            with open(log, encoding="utf-8", errors="replace") as polls:
                if "(INJECTED)" not in polls.read():
                    problems.append("no poll was interrupted: the case proves nothing")
            os.remove(log)
        if status != want_status:
            problems.append("exit status %d, expected %d" % (status, want_status))
        if out != want:
            problems.append("the output differs (%d bytes, expected %d)" % (len(out), len(want)))
        if busy >= MOST_BUSY:
            problems.append("%.2f s of processor time while it waited %.0f s: it spins"
                            % (busy, 2 * PAUSE))
        for problem in problems:
            print("nonblocking: %s: %s" % (name, problem), file=sys.stderr)
        failed = failed or bool(problems)
    os.rmdir(work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
