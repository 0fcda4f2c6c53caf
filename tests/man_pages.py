#!/usr/bin/env python3
"""The manual pages as man renders them at every width from 60 to 120
columns: they fail if man has a warning to give; if a line ends in a break
inside a word, at a hyphen of the word's own (whole-number) as at one of
hyphenation's; if a line is wider than the page (a terminal as wide folds
it, wherever a word is); if justification stretches the blanks of a line;
if a number stands apart from the word it goes with ("2 pangkat / 31",
"32 / bit"); if a text of the program is missing, split across lines or
stretched; or if one sample is indented unlike another. The texts are the model's; whether what the pages quote is what
the program writes is the documents' check (documents.py).

    man_pages.py PAGE ...
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402  (beside this file)

# The program's texts as lines of a screen, a prompt's last blank aside;
# the result's line up to its first number.
TEXTS = [line.rstrip() for name, text in {**model.TEXTS, **model.ERROR_TEXTS}.items()
         if name != "result"
         for line in text.decode().split("\n") if line]
TEXTS.append(model.RESULT.decode().strip("\n").split("%d")[0].rstrip())
# groff's hyphen, where a word is broken or has a hyphen of its own, and
# its minus sign; both are read as the ASCII hyphen-minus of the texts.
HYPHEN = "\u2010"
MINUS = "\u2212"
NUMBER = r"[-+]?\d[\d.,^]*"
# The words a number goes with: a break between one of them and a number
# beside it leaves half a quantity on each line.
UNITS = {"pangkat", "power", "bit", "bits", "kali", "times", "x", "status", "to", "sampai",
         "dari"}


def render(page, width):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH=str(width), MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                            env=env, capture_output=True, check=True)
    plain = subprocess.run(["col", "-bx"], input=result.stdout, capture_output=True,
                           check=True).stdout.decode("utf-8")
    return plain, result.stderr.decode("utf-8").strip()


def is_program_line(line):
    """A line of a sample session or of the program's messages, whose blanks
    are the program's own."""
    stripped = line.strip()
    return any(stripped.startswith(text) for text in TEXTS)


def broken_words(lines):
    """Breaks at a line's end inside a word, at a hyphen of either kind."""
    return [here.split()[-1] + " / " + after.split()[0]
            for here, after in zip(lines, lines[1:])
            if re.search(r"\w[" + HYPHEN + "-]$", here.rstrip()) and after.strip()]


def stretched(lines):
    """Prose lines with blanks widened by justification. A sentence's end
    (groff gives it two blanks) and the gap after a tagged paragraph's tag
    are the page's own."""
    found = []
    for line in lines[1:-1]:  # the header and the footer align by blanks
        if is_program_line(line):
            continue
        body = re.sub(r"^\s*\S+\s+", lambda tag: tag.group().replace(" ", "_"), line, count=1) \
            if re.match(r"^ {7}\S{1,6} {2,}\S", line) else line.strip()
        body = re.sub(r"[.!?][)\"'\u201d]*  (?=[^a-z ])", ". ", body)
        if re.search(r"\S  +\S", body):
            found.append(line.strip())
    return found


def parted_numbers(lines):
    """A number and its word on two lines: "2 pangkat / 31", "32 / bit"."""
    found = []
    for here, after in zip(lines, lines[1:]):
        # A heading's last word and a tag below it are no phrase.
        if not here.startswith(" ") or not after.strip() or is_program_line(after) \
                or is_program_line(here):
            continue
        last, first = here.split()[-1], after.split()[0]
        number_first = re.fullmatch(NUMBER + r"[,;:.]?", first)
        if (re.fullmatch(NUMBER, last) and first.lower() in UNITS) or \
                (number_first and last.lower() in UNITS):
            found.append(last + " / " + first)
    return found


def split_texts(rendered):
    """Texts of the program that run across a line break, or are stretched."""
    split = []
    for text in TEXTS:
        # A single blank of the text may have become a line break and the
        # next line's indentation, or been stretched by justification; a run
        # of blanks must stay as it is.
        parts = [re.escape(part) for part in re.split(r"(?<! ) (?! )", text)]
        across = re.compile(r"(?: +|\n[ \t]*)".join(parts))
        whole = sum(line.count(text) for line in rendered.split("\n"))
        anywhere = len(across.findall(rendered))
        if anywhere > whole:
            split.append("'" + text + "' is split across lines or stretched")
        elif whole == 0:
            split.append("'" + text + "' is not shown")
    return split


def sample_columns(lines):
    """The columns the program's lines start at: one alone, so that no sample
    stands at the margin while another is indented."""
    return sorted({len(line) - len(line.lstrip()) for line in lines if is_program_line(line)})


def widths(found):
    """60, 61, 62, 70 as 60-62, 70."""
    spans = []
    for width in found:
        if spans and spans[-1][1] == width - 1:
            spans[-1][1] = width
        else:
            spans.append([width, width])
    return ", ".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in spans)


def main(pages):
    # Each problem once, with the widths it is found at.
    failures = {}
    for page in pages:
        name = os.path.basename(page)
        for width in range(60, 121):
            rendered, warnings = render(page, width)
            problems = []
            if warnings:
                problems.append("man warns: " + warnings)
            readable = rendered.replace(HYPHEN, "-").replace(MINUS, "-")
            lines = readable.rstrip("\n").split("\n")
            problems += ["a word is broken at a hyphen: " + broken
                         for broken in broken_words(lines)]
            problems += ["a line is stretched: " + line for line in stretched(lines)]
            # A terminal as wide would fold it, wherever a word is.
            problems += ["a line runs past the page: " + line.strip()
                         for line in lines if len(line.rstrip()) > width]
            problems += ["a number is parted from its word: " + parted
                         for parted in parted_numbers(lines)]
            problems += split_texts(readable)
            columns = sample_columns(lines)
            if len(columns) > 1:
                problems.append("the samples start at different columns: " +
                                ", ".join(map(str, columns)))
            for problem in problems:
                failures.setdefault((name, problem), []).append(width)
    for (name, problem), found in failures.items():
        print(name + " at " + widths(found) + " columns: " + problem, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
