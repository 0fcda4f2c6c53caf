"""An independent model of the dialogue: what the program must write, and
the status it must end with, for any bytes on its standard input.

Written from the rules of the dialogue, not from the program's code: the
power comes from Python's modular pow, not from a multiplication loop.
"""

TITLE = b"Program Mencari Quorvelantimo suatu Bilangan\n"
RULE = b"============================================\n"
BASE_PROMPT = b"Masukkan bilangan    : "
EXPONENT_PROMPT = b"Jumlah pangkat       : "
QUESTION = b"Ingin coba lagi ? (Y/N) : "
REJECTED = b"\nKode yang Anda masukkan salah!!\n\n"
UNREADABLE = (b"\nBilangan yang Anda masukkan salah!!\n"
              b"Gunakan bilangan bulat dari -2147483648 sampai 2147483647.\n\n")
RESULT = b"\nHasil dari %d^%d       : %d\n"  # the base, the exponent, the power
CLEARED = b"\f"  # what clearing writes when the output is no terminal
# On standard error, when standard output can't be written (status 1): then
# the system's reason and a line break.
UNWRITABLE = b"quorvelantimo: keluaran tidak dapat ditulis: "

# Every text the program writes, by name: the one test-side copy, which the
# shell and JavaScript tests and the documents' check read from here. The
# dialogue's, on standard output; then those on standard error, which are
# no part of a dialogue.
TEXTS = {"title": TITLE, "rule": RULE, "base_prompt": BASE_PROMPT,
         "exponent_prompt": EXPONENT_PROMPT, "question": QUESTION,
         "rejected": REJECTED, "unreadable": UNREADABLE, "result": RESULT}
ERROR_TEXTS = {"unwritable": UNWRITABLE}

SPACE = b" \t\n\v\f\r"
INT_MIN, INT_MAX = -2**31, 2**31 - 1


def power(base, exponent):
    """The wrapped power: 0 gives 1, a negative exponent leaves the base, and
    -2147483648 wraps its countdown into 2**31 - 1 passes."""
    if exponent == 0:
        n = 0
    elif exponent == INT_MIN:
        n = 2**31
    elif exponent < 0:
        n = 1
    else:
        n = exponent
    value = pow(base % 2**32, n, 2**32)
    return value - 2**32 if value > INT_MAX else value


class _Input:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def peek(self):
        return self.data[self.pos] if self.pos < len(self.data) else None

    def skip_space(self):
        while self.peek() is not None and self.peek() in SPACE:
            self.pos += 1

    def number(self):
        """('ok', value), ('unreadable',) or ('end',)."""
        self.skip_space()
        if self.peek() is None:
            return ("end",)
        sign = 1
        if self.peek() in b"+-":
            sign = -1 if self.peek() == ord("-") else 1
            self.pos += 1
        start = self.pos
        while self.peek() is not None and self.peek() in b"0123456789":
            self.pos += 1
        if self.pos == start:
            return ("unreadable",)
        digits = self.data[start:self.pos].lstrip(b"0") or b"0"
        # More than ten digits is out of range whatever they are.
        if len(digits) > 10 or not INT_MIN <= sign * int(digits) <= INT_MAX:
            return ("unreadable",)
        return ("ok", sign * int(digits))

    def char(self):
        self.skip_space()
        c = self.peek()
        if c is not None:
            self.pos += 1
        return c

    def drop_line(self):
        end = self.data.find(b"\n", self.pos)
        self.pos = len(self.data) if end < 0 else end + 1


def dialogue(data, at_end=b"\n"):
    """(output, status) for the bytes `data` as the program reads them; at
    the end of the input the program ends its line (`at_end`)."""
    given = _Input(data)
    out = bytearray()
    while True:
        out += TITLE + RULE
        numbers = []
        for prompt in (BASE_PROMPT, EXPONENT_PROMPT):
            while True:
                out += prompt
                got = given.number()
                if got[0] == "ok":
                    numbers.append(got[1])
                    break
                if got[0] == "end":
                    return bytes(out + at_end), 1
                out += UNREADABLE
                given.drop_line()
        base, exponent = numbers
        out += RESULT % (base, exponent, power(base, exponent))
        out += RULE + b"\n"
        while True:
            out += QUESTION
            answer = given.char()
            if answer is None:
                return bytes(out + at_end), 0
            if answer in b"Yy":
                out += CLEARED
                break
            if answer in b"Nn":
                return bytes(out), 0
            out += REJECTED


def screen(lines):
    """What a terminal shows when `lines` are typed one by one, each answered
    with Enter as soon as the program waits: its writes with the typed lines
    echoed where they were typed, up to the program's end or its wait after
    the last line. A clear leaves only what follows it."""
    shown = b""
    written = b""
    for count in range(len(lines) + 1):
        now, _ = dialogue(b"".join(line + b"\n" for line in lines[:count]), at_end=b"")
        shown += now[len(written):]
        written = now
        if count < len(lines):
            shown += lines[count] + b"\n"
    return shown.rsplit(CLEARED, 1)[-1]


# Where the platforms differ: "posix" writes and reads the bytes as they are;
# "windows" is the C runtime's text mode, where CR LF is read as a line break,
# Ctrl-Z ends the input, and every line break written is CR LF; "web" is the
# page's terminal, cleared by the terminal's own sequence in the stream.
PLATFORMS = ("posix", "windows", "web")


def as_read(data, platform):
    """The bytes given, as the program's reads on `platform` deliver them."""
    if platform == "windows":
        return data.split(b"\x1a", 1)[0].replace(b"\r\n", b"\n")
    return data


def as_written(out, platform):
    """The dialogue's text, as `platform` writes it."""
    if platform == "windows":
        return out.replace(b"\n", b"\r\n")
    if platform == "web":
        return out.replace(CLEARED, b"\x1b[H\x1b[2J\x1b[3J")
    return out


def platform_dialogue(data, platform):
    """(output, status) for the bytes `data` given to the program on
    `platform`."""
    out, status = dialogue(as_read(data, platform))
    return as_written(out, platform), status


def texts(shell):
    """The program's texts: as JSON, each exactly as written; for the shell,
    NAME='TEXT' lines, each without the line breaks around it (a screen's
    lines), and the result's %d left for printf."""
    import json
    import shlex
    every = {**TEXTS, **ERROR_TEXTS}
    if not shell:
        return json.dumps({name: text.decode() for name, text in every.items()}, indent=1)
    return "".join(name + "=" + shlex.quote(text.decode().strip("\n")) + "\n"
                   for name, text in every.items())


def main():
    """model.py --platform NAME dialogue|written, from standard input to
    standard output. dialogue: what the program writes for that input, the
    model's status as its own. written: a transcript kept as POSIX writes it
    (a fixture's), as NAME writes it.
    model.py --texts[=json|shell]: the program's texts (see texts()).
    model.py --screen: what a terminal shows for the lines typed, one a line
    of standard input (see screen()), each line's trailing blanks dropped,
    as a document shows a session."""
    import argparse
    import sys
    parser = argparse.ArgumentParser()
    parser.add_argument("--texts", nargs="?", const="json", choices=["json", "shell"])
    parser.add_argument("--screen", action="store_true")
    parser.add_argument("--platform", choices=PLATFORMS)
    parser.add_argument("what", nargs="?", choices=["dialogue", "written"])
    args = parser.parse_args()
    if args.texts:
        print(texts(args.texts == "shell"))
        return
    if args.screen:
        typed = sys.stdin.buffer.read().split(b"\n")
        shown = screen(typed[:-1] if typed[-1:] == [b""] else typed)
        sys.stdout.buffer.write(b"\n".join(line.rstrip() for line in shown.split(b"\n")))
        return
    if not args.platform or not args.what:
        parser.error("--platform and dialogue or written, or --texts")
    given = sys.stdin.buffer.read()
    status = 0
    if args.what == "dialogue":
        out, status = platform_dialogue(given, args.platform)
    else:
        out = as_written(given, args.platform)
    sys.stdout.buffer.write(out)
    sys.exit(status)


if __name__ == "__main__":
    main()
