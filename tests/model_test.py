"""The program against the independent model in model.py, byte for byte and
status for status, on inputs no fixture could list by hand.

    model_test.py CHECK --platform NAME [--seed N] [--count N] -- [EMULATOR ...] PROGRAM

CHECK is one of:
  truncated  a typical dialogue of two calculations, cut at every byte
  bytes      bytes that are no text: NUL, bytes over 0x7F, CR LF, CR alone,
             Ctrl-Z, very long lines
  random     random dialogues, from a seed
  long_run   10,000 calculations in one run
  memory     peak memory after 100,000 calculations against after one, and
             after a megabyte-long line (Linux: read from the kernel's
             accounting of the finished process)
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

import model

# A guard against a program that never ends, not a limit on its speed: the
# slowest case, the countdown that wraps on an emulated Pentium III, takes
# about 3 s of a core, and a core a test shares with six busy processes and
# the suite's other jobs gives it a small part of its time. A hang still
# ends well within CTest's limit for the whole test (1,500 s).
HANG = 600


def run(command, data, expected_length):
    """The program's output and status; a status of None if it was ended
    after HANG seconds. A program that writes without end (a rejection
    repeated for ever, say) meets a limit on its output at once, four times
    what the model says it writes, instead of the guard above after
    gigabytes."""
    limit_kib = max(64, 4 * expected_length // 1024 + 1)
    bounded = ["bash", "-c", 'ulimit -f %d && exec "$@"' % limit_kib, "bounded"]
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as stdout:
        stdin.write(data)
        stdin.seek(0)
        try:
            done = subprocess.run(bounded + command, stdin=stdin, stdout=stdout,
                                  stderr=subprocess.DEVNULL, timeout=HANG, check=False)
            status = done.returncode
        except subprocess.TimeoutExpired:
            status = None
        stdout.seek(0)
        return stdout.read(), status


def show(data, limit=300):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "... (%d bytes)" % len(data)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compare(command, expect, cases):
    """Runs every case, in parallel; reports each mismatch. True when none."""
    failures = 0
    # One dialogue per core this process may run on: on a machine's single
    # allowed core, more at once would only share it, and leave each
    # dialogue a fraction of it.
    workers = min(16, len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        def one(data):
            want = expect(data)
            return data, want, run(command, data, len(want[0]))

        for data, (want_out, want_status), (out, status) in pool.map(one, cases):
            if out == want_out and status == want_status:
                continue
            failures += 1
            if failures > 5:
                continue
            at = first_difference(out, want_out)
            print("input:    %s" % show(data))
            if status is None:
                print("status:   none: ended after %d s without an end, expected %d"
                      % (HANG, want_status))
            else:
                print("status:   %d, expected %d" % (status, want_status))
            if out != want_out:
                print("output differs at byte %d:" % at)
                print("  got      %s" % show(out[max(0, at - 40):at + 80]))
                print("  expected %s" % show(want_out[max(0, at - 40):at + 80]))
    print("%d cases, %d failed" % (len(cases), failures))
    return failures == 0


TYPICAL = b"12 3\nx\ny\n-7\n+2\nn\n"


def truncated_cases():
    return [TYPICAL[:cut] for cut in range(len(TYPICAL) + 1)]


def byte_cases():
    letters = b"q" * (1 << 20)
    return [
        b"\x00\n3\n4\nn\n",                    # NUL where a number is expected
        b"3\n4\n\x00\x7f\x80\xff\xc3\xa9n\n",  # at the question: one rejection each
        b"\xff3 4\nn\n",                       # a high byte before a number
        b"3\x00 4\nn\n",                       # NUL right after a number
        b"3\r\n4\r\ny\r\n5\r\n6\r\nn\r\n",     # CR LF line ends throughout
        b"3\r4\rn\r",                          # CR alone separates too
        b"3\n4\n\r\n\r\n\rn",                  # empty CR LF lines at the question
        b"abc\r\n3 4\r\nn",                    # an unreadable line dropped up to its LF
        b"3 4\n\x1an\n",                       # Ctrl-Z: text on Linux, the end on Windows
        letters + b"\n3\n4\nn\n",              # a megabyte at a number prompt: one rejection
        b"3\n4\n" + b"q" * 100000 + b"n",      # at the question: one rejection per letter
        b"9" * 100000 + b"\n3 4\nn\n",         # a hundred thousand digits: out of range
        b"-" + b"0" * 100000 + b"5 3\nn\n",    # leading zeros do not make it large
        b" \t\v\f" * 1000 + b"3 4 n",          # every kind of blank, many of them
    ]


def random_token(rng):
    pick = rng.random()
    if pick < 0.35:
        return b"%d" % rng.choice([rng.randint(-20, 20), rng.randint(-2**31, 2**31 - 1),
                                    2**31 - 1, -2**31 + 1, 2**31, -2**31 - 1, 10**12])
    if pick < 0.45:
        return rng.choice([b"+", b"-", b"+-3", b"--4", b"12abc", b"x5", b"0x10", b"007"])
    if pick < 0.75:
        return bytes([rng.choice(b"yYnNxq?1 ")]) * rng.randint(1, 3)
    if pick < 0.95:
        return rng.choice([b" ", b"\n", b"\t", b"\r\n", b"\n\n", b"  \n "])
    return bytes(rng.randrange(256) for _ in range(rng.randint(1, 4)))


def random_cases(seed, count):
    rng = random.Random(seed)
    cases = []
    for _ in range(count):
        tokens = []
        for _ in range(rng.randint(1, 40)):
            tokens.append(random_token(rng))
            tokens.append(rng.choice([b" ", b"\n", b"", b"\n"]))
        # Once in a while, the exponent whose countdown wraps.
        if rng.random() < 0.05:
            tokens.insert(0, b"3 -2147483648\ny\n")
        cases.append(b"".join(tokens))
    return cases


def long_run_case(count=10000):
    """Each calculation exactly like the first, but for its base, which
    changes every time: squared, then a yes; a no after the last."""
    return b"".join(b"%d 2\n%s\n" % (i, b"y" if i < count else b"n")
                    for i in range(1, count + 1))


def peak_kib(command, data):
    """The finished program's peak resident memory, as the kernel accounts
    it, read by GNU time: a child of this Python would count the Python's own
    pages from before its exec."""
    with tempfile.TemporaryFile() as stdin:
        stdin.write(data)
        stdin.seek(0)
        # Without address randomisation the figure repeats to the page;
        # with it, it wanders by several pages from run to run.
        done = subprocess.run(["setarch", "-R", "/usr/bin/time", "-f", "%M"] + command,
                              stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=HANG, check=False)
    return int(done.stderr.split()[-1])


def calculations(n):
    """The memory check's input: every run takes the same paths, a yes after
    each calculation and the end of input at the next prompt, so that only
    their number differs."""
    return b"".join(b"%d 2\ny\n" % (40000 - i % 40000) for i in range(n))


def memory(command):
    # Each figure the median of three runs: on a busy machine a single run
    # can map fewer or more of the C library's cached pages around its
    # faults than the others. Growth with the number of calculations shows
    # in every run, and so in the median.
    def peak(data):
        return sorted(peak_kib(command, data) for _ in range(3))[1]

    one = peak(calculations(1))
    many = peak(calculations(100000))
    long_line = peak(b"q" * (1 << 20) + b"\n40000 2\ny\n")
    print("peak KiB: %d after one calculation, %d after 100,000, %d after a 1 MiB line"
          % (one, many, long_line))
    # In a freshly bootstrapped root, under load, the long run has been seen
    # 128 KiB above the short one, with no change to the program. The faults
    # this test is for stand far above 256 KiB: one allocation per
    # calculation is 1.6 MB over 100,000, and a buffer that grows to hold
    # the long line is 1 MiB.
    slack = 256
    ok = many <= one + slack and long_line <= one + slack
    print("%d passed, %d failed" % ((1, 0) if ok else (0, 1)))
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["truncated", "bytes", "random", "long_run", "memory"])
    parser.add_argument("--platform", choices=model.PLATFORMS, required=True)
    parser.add_argument("--seed", type=int, default=2026)
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    def expect(data):
        return model.platform_dialogue(data, args.platform)

    if args.check == "truncated":
        ok = compare(args.command, expect, truncated_cases())
    elif args.check == "bytes":
        ok = compare(args.command, expect, byte_cases())
    elif args.check == "random":
        ok = compare(args.command, expect, random_cases(args.seed, args.count))
    elif args.check == "long_run":
        ok = compare(args.command, expect, [long_run_case()])
    else:
        # Its dialogue first, against the model, and bounded as every other
        # run: a program that goes wrong on these paths (one that never ends
        # at the end of its input, say) is told at once, not measured into
        # /dev/null until the guard ends it.
        ok = compare(args.command, expect, [calculations(3)]) and memory(args.command)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
