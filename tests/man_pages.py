#!/usr/bin/env python3
"""The manual pages show the program's texts exactly as it writes them.

Each page is rendered by man at every width from 60 to 120 columns, and
fails if man has a warning to give; if a word is hyphenated at a line's
end (a break at a word's own hyphen, as in whole-number, is none); if a
text of the program is split across lines anywhere, in the prose as in the
sample session; or if one is missing or stretched by justification.

    man_pages.py PAGE ...
"""
import os
import re
import subprocess
import sys

# The texts as the program writes them, blanks included.
TEXTS = [
    "Program Mencari Quorvelantimo suatu Bilangan",
    "============================================",
    "Masukkan bilangan    : 3",
    "Jumlah pangkat       : 4",
    "Hasil dari 3^4       : 81",
    "Ingin coba lagi ? (Y/N) : x",
    "Kode yang Anda masukkan salah!!",
    "Ingin coba lagi ? (Y/N) : n",
    "Bilangan yang Anda masukkan salah!!",
    "Gunakan bilangan bulat dari -2147483648 sampai 2147483647.",
    "Hasil dari 2^10       : 1024",
    "Hasil dari 2^32       : 0",
]
# groff's hyphen, where a word is broken or has a hyphen of its own, and
# its minus sign; both are read as the ASCII hyphen-minus of the texts.
HYPHEN = "\u2010"
MINUS = "\u2212"


def render(page, width):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH=str(width), MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                            env=env, capture_output=True, check=True)
    plain = subprocess.run(["col", "-bx"], input=result.stdout, capture_output=True,
                           check=True).stdout.decode("utf-8")
    return plain, result.stderr.decode("utf-8").strip()


def source_words(page):
    """Every word the page's source writes with a hyphen of its own."""
    with open(page, encoding="utf-8") as source:
        text = source.read().replace("\\-", "-")
    return set(re.findall(r"[\w]+(?:-[\w]+)+", text))


def hyphenations(lines, own):
    """The breaks at a line's end that cut a word in two."""
    found = []
    for here, after in zip(lines, lines[1:]):
        stripped = here.rstrip()
        if not stripped.endswith(HYPHEN):
            continue
        left = re.search(r"([\w" + HYPHEN + r"]*)" + HYPHEN + "$", stripped).group(1)
        right = re.match(r"\s*([\w" + HYPHEN + r"]*)", after).group(1)
        word = (left + "-" + right).replace(HYPHEN, "-")
        if not any(word in compound for compound in own):
            found.append(stripped.split()[-1] + " / " + after.split()[0])
    return found


def split_texts(rendered):
    """Texts of the program that run across a line break."""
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


def main(pages):
    failures = []
    for page in pages:
        name = os.path.basename(page)
        own = source_words(page)
        for width in range(60, 121):
            rendered, warnings = render(page, width)
            where = name + " at " + str(width) + " columns: "
            if warnings:
                failures.append(where + "man warns: " + warnings)
            lines = rendered.split("\n")
            for broken in hyphenations(lines, own):
                failures.append(where + "a word is hyphenated: " + broken)
            readable = rendered.replace(HYPHEN, "-").replace(MINUS, "-")
            for problem in split_texts(readable):
                failures.append(where + problem)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
