#!/usr/bin/env python3
"""Every document that quotes the program quotes what the model of the
dialogue (model.py) writes.

    documents.py FILE ...
    documents.py --show FILE ...        (what it reads as the program's words)
    documents.py --same BUILT KEPT      (a kept copy of a built document)

The user's documents are made by the build from their sources
(package/guide.*.md), with the program's texts and sample sessions from the
model, so this reads what the build made, and this guide, which quotes the
program by hand. The same check catches a text written into a source by hand
instead of by its name.

A file is read by its kind: a manual page (NAME.1) as man renders it, HTML
without its tags, Markdown and plain text as written. In each, two things
are the program's words:

- A dialogue line: a whole line (its indentation aside) that begins like
  one of the program's texts: its first words (a prompt's up to its colon),
  or most of its letters or of its words. It must be a line the program
  writes, blanks included: a fixed text, a prompt with what was typed
  after it, or a result line with the power the model computes.
- A quotation: text between double quotes, in `code`, in **bold**, in
  <strong>, <code>, <b> or <q>, or bold on a manual page, that begins like
  one of the program's texts: its first two words, or most of its letters
  or of its words. It must be part of a line the program writes, its
  runs of blanks read as one (prose wraps and narrows them).

A line of a text of two lines must be followed by the other, unless
nothing follows it. A line of prose that begins like a program text is read
as a dialogue line: put the text in quotes instead.

Each failure names the file and line (for a manual page, its source line).
"""
import difflib
import html
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402  (beside this file)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROMPTS = [text.decode() for text in (model.BASE_PROMPT, model.EXPONENT_PROMPT, model.QUESTION)]
# Every line the program writes that stands as it is, on standard error too.
FIXED = [line for name, text in {**model.TEXTS, **model.ERROR_TEXTS}.items()
         if name not in ("result",)
         for line in (line.rstrip() for line in text.decode().split("\n"))
         if line and line not in PROMPTS]
RESULT = model.RESULT.decode().strip("\n")
RESULT_LINE = re.compile(re.escape(RESULT).replace("%d", "(-?[0-9]+)"))
RULE = model.RULE.decode().strip("\n")
# Each text of more than one line, to find the line that follows a line.
NEXT = {line: following for text in model.TEXTS.values()
        for line, following in zip(text.decode().strip("\n").split("\n"),
                                   text.decode().strip("\n").split("\n")[1:])}


def squeeze(text):
    return " ".join(text.split())


def line_pattern(text):
    """How a line shows that it means to be `text`: a prompt by its words and
    its colon; the result by its words, one more and the colon; any other
    text by its first words, half of them, two at least and three at most."""
    words = squeeze(text).split()
    if text in PROMPTS:
        return r"\s+".join(map(re.escape, words))
    if text == RESULT:
        return r"\s+".join(map(re.escape, RESULT.split("%d")[0].split())) + r"\s+\S+\s+:"
    return r"\s+".join(map(re.escape, words[:min(3, max(2, (len(words) + 1) // 2))]))


# The texts a line or a quotation is recognised by, each with its pattern.
KNOWN = [(text, re.compile(line_pattern(text))) for text in FIXED + PROMPTS + [RESULT]
         if text != RULE]


def begins_like(text, quoted=False):
    """The program's text that `text` begins like, or None: a line by its
    pattern, a quotation by its first two words; either by most of its
    letters or of its words. A rule of = signs alone is "rule", which only
    a neighbour that is a dialogue line makes one."""
    if re.fullmatch(r"={5,}", text):
        return "rule"
    squeezed = squeeze(text)
    for known, pattern in KNOWN:
        if quoted and squeezed.split()[:2] == squeeze(known).split()[:2]:
            return known
        if not quoted and pattern.match(text):
            return known
    for known, _ in KNOWN:
        start = squeezed[:len(squeeze(known))]
        if len(start) >= 20 and difflib.SequenceMatcher(None, start, squeeze(known)).ratio() >= 0.8:
            return known
        # Or by its words: three or more, at least half of its own and of the
        # text's.
        words, theirs = squeezed.split(), squeeze(known).split()
        shared = sum(min(words.count(word), theirs.count(word)) for word in set(words))
        if shared >= 3 and 2 * shared >= len(words) and 2 * shared >= len(theirs):
            return known
    return None


def result_problem(line, squeezed):
    """Why a result line is wrong, or None; False if it is no result line."""
    pattern = RESULT_LINE
    if squeezed:
        pattern = re.compile(squeeze(RESULT_LINE.pattern.replace("\\ ", " ")).replace(" ", "\\ "))
    found = pattern.fullmatch(line)
    if not found:
        return False
    base, exponent, value = (int(n) for n in found.groups())
    right = model.power(base, exponent)
    if value != right:
        return "the program gives " + str(right) + " for " + str(base) + "^" + str(exponent)
    return None


def line_problem(line):
    """Why a dialogue line is not one the program writes, or None."""
    if line in FIXED:
        return None
    for prompt in PROMPTS:
        if line == prompt.rstrip() or line.startswith(prompt):
            return None
    problem = result_problem(line, squeezed=False)
    if problem is not False:
        return problem
    return "the program writes no such line"


def quote_problem(quote):
    """Why a quotation is not part of a line the program writes."""
    quote = squeeze(quote)
    for line in FIXED + [prompt.rstrip() for prompt in PROMPTS] + [RESULT]:
        if quote in squeeze(line):
            return None
    for prompt in PROMPTS:
        if quote.startswith(squeeze(prompt) + " "):
            return None
    problem = result_problem(quote, squeezed=True)
    if problem is not False:
        return problem
    return "the program writes no such text"


def closest(text):
    """The program's text nearest to `text`, as a hint."""
    texts = FIXED + PROMPTS + [RESULT]
    return max(texts, key=lambda known: difflib.SequenceMatcher(
        None, squeeze(text)[:len(squeeze(known))], squeeze(known)).ratio())


# Reading each kind of file into (line number, line) pairs, with what it
# marks as code or bold put in double quotes. A manual page's lines are
# man's at 80 columns, numbered by the source line that holds their text.
OPEN, CLOSE = "\u201c", "\u201d"
# A manual page's source lines, read plain, to name the line of a quotation
# within a paragraph.
SOURCES = {}


def read_markdown(text):
    lines = []
    fenced = False
    for line in text.split("\n"):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            lines.append(line)
            continue
        if not fenced:
            line = re.sub(r"`([^`]+)`", OPEN + r"\1" + CLOSE, line)
            line = re.sub(r"\*\*(.+?)\*\*", OPEN + r"\1" + CLOSE, line)
        lines.append(line)
    return list(enumerate(lines, 1))


def read_html(text):
    text = re.sub(r"<(script|style)\b.*?</\1>", lambda m: "\n" * m.group().count("\n"), text,
                  flags=re.S)
    # A block of lines is lines, not a quotation, and set apart from the
    # prose around it as an indented block is.
    text = re.sub(r"<pre>\s*<code\b[^>]*>(.*?)</code>\s*</pre>",
                  lambda m: "\n".join("    " + line for line in m.group(1).split("\n")), text,
                  flags=re.S)
    text = re.sub(r"<(strong|code|b|q)\b[^>]*>(.*?)</\1>", OPEN + r"\2" + CLOSE, text, flags=re.S)
    text = re.sub(r"<!--.*?-->", lambda m: "\n" * m.group().count("\n"), text, flags=re.S)
    text = re.sub(r"<[^>]*>", "", text)
    return list(enumerate(html.unescape(text).split("\n"), 1))


def read_manual(path):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="1")
    rendered = subprocess.run(["man", "-E", "UTF-8", "-l", path], env=env, capture_output=True,
                              check=True).stdout.decode("utf-8")
    rendered = re.sub(r"_\x08(.)", r"\1", rendered)
    rendered = re.sub(r"(.)\x08\1", "\x01\\1", rendered)
    rendered = re.sub(r"\x01.(?:(?: |\n *|\x01.)*\x01.)?",
                      lambda m: OPEN + m.group().replace("\x01", "") + CLOSE, rendered)
    rendered = rendered.replace("\u2010", "-").replace("\u2212", "-")
    with open(path, encoding="utf-8") as page:
        source = [squeeze(re.sub(r"\\f[BIRP]|\\&|\\%|^\.[A-Z]+( |$)|^\.\\\".*", "", line)
                          .replace("\\~", " ").replace("\\ ", " ").replace("\\-", "-")
                          .replace("\\e", "\\").replace("\\(aq", "'"))
                  for line in page.read().split("\n")]
    lines = []
    at = 0
    for line in rendered.split("\n"):
        words = squeeze(line.replace(OPEN, "").replace(CLOSE, "")).split()
        where = 0
        # The first source line from the last one found on that holds the
        # line's first words, three of them, or two, or one.
        for count in (3, 2, 1):
            where = next((number + 1 for number in range(at, min(at + 40, len(source)))
                          if words and " ".join(words[:count]) in source[number]), 0)
            if where:
                at = where - 1
                break
        lines.append((where, line))
    SOURCES[path] = source
    return lines


def read(path):
    with open(path, encoding="utf-8") as document:
        text = document.read()
    text = text.replace("\r\n", "\n")
    if re.search(r"\.\d$", path):
        return read_manual(path)
    if path.endswith(".html"):
        return read_html(text)
    if path.endswith(".md"):
        return read_markdown(text)
    return list(enumerate(text.split("\n"), 1))


def quotations(lines, source=None):
    """(line number, quotation) for every quoted text, across line breaks
    within a paragraph; on a manual page, numbered by the first source line
    from the paragraph's on that holds its first words."""
    found = []
    paragraph = []
    for number, line in lines + [(0, "")]:
        if line.strip():
            paragraph.append((number, line))
            continue
        text = "\n".join(line for _, line in paragraph)
        starts = [number for number, line in paragraph for _ in range(len(line) + 1)]
        for match in re.finditer(r'"([^"]+)"|' + OPEN + "([^" + CLOSE + "]+)" + CLOSE, text):
            quote = match.group(1) or match.group(2)
            number = starts[match.start()]
            first = " ".join(squeeze(quote).split()[:2])
            number = next((later + 1 for later in range(max(number - 1, 0), len(source or []))
                           if first in source[later]), number)
            found.append((number, quote))
        paragraph = []
    return found


def dialogue_lines(lines):
    """The index of every dialogue line among `lines`."""
    kinds = [begins_like(line.strip()) if line.strip() else None for _, line in lines]

    def indent(line):
        return len(line) - len(line.lstrip())

    # A line in a paragraph of prose, beside a line of it as indented, is
    # prose that happens to begin like a text, not a line of the program.
    for index, kind in enumerate(kinds):
        if kind and any(0 <= other < len(lines) and lines[other][1].strip() and
                        kinds[other] is None and not lines[other][1].lstrip().startswith("```") and
                        indent(lines[other][1]) == indent(lines[index][1])
                        for other in (index - 1, index + 1)):
            kinds[index] = None
    # So is the last line of a list item or a hanging paragraph, wrapped
    # under the prose line it continues.
    for index, kind in enumerate(kinds):
        if kind and index > 0 and kinds[index - 1] is None and lines[index - 1][1].strip() and \
                not lines[index - 1][1].lstrip().startswith("```") and \
                indent(lines[index][1]) > indent(lines[index - 1][1]) and \
                lines[index - 1][1].lstrip()[:2] in ("- ", "* ", "+ "):
            kinds[index] = None

    def near(index, step):
        for other in range(index + step, index + 3 * step, step):
            if 0 <= other < len(lines) and lines[other][1].strip():
                return kinds[other] not in (None, "rule")
        return False

    return [index for index, kind in enumerate(kinds)
            if kind and (kind != "rule" or near(index, -1) or near(index, 1))]


def check(path):
    name = os.path.relpath(path, ROOT)
    lines = read(path)
    failures = []
    indexes = dialogue_lines(lines)
    named = set()
    for index in indexes:
        number, line = lines[index]
        stripped = line.strip()
        problem = None if index in named else line_problem(stripped)
        if not problem and stripped in NEXT and index + 1 < len(lines) and \
                lines[index + 1][1].strip() and lines[index + 1][1].strip() != NEXT[stripped]:
            named.add(index + 1)
            number, stripped = lines[index + 1][0], lines[index + 1][1].strip()
            problem = "the program writes '" + NEXT[lines[index][1].strip()] + "' after '" + \
                lines[index][1].strip() + "'"
        if problem:
            failures.append(name + ":" + str(number) + ": '" + stripped + "' stands as the " +
                            "program's line, but " + problem + " (nearest: '" +
                            closest(stripped) + "')")
    for number, quote in quotations(lines, SOURCES.get(path)):
        if not begins_like(quote, quoted=True):
            continue
        problem = quote_problem(quote)
        if problem:
            failures.append(name + ":" + str(number) + ": \"" + squeeze(quote) + "\" is quoted " +
                            "as the program's, but " + problem + " (nearest: '" +
                            closest(quote) + "')")
    # Each file is named here for what it quotes; one that seems to quote
    # nothing is read wrong, or no longer needs its place in the list.
    if not indexes and not any(begins_like(quote, quoted=True)
                               for _, quote in quotations(lines, SOURCES.get(path))):
        failures.append(name + ":0: quotes nothing of the program's as this check reads it; " +
                        "if that is right, take it off the check's list")
    return failures


def show(path):
    """What the check reads as the program's words in `path`."""
    lines = read(path)
    for index in dialogue_lines(lines):
        print("%d: a line of the program: %s" % (lines[index][0], lines[index][1].strip()))
    for number, quote in quotations(lines, SOURCES.get(path)):
        if begins_like(quote, quoted=True):
            print("%d: quoted: %s" % (number, squeeze(quote)))


def same(built, kept):
    """The file the checkout keeps, against the one the build makes from its
    source."""
    with open(built, encoding="utf-8") as one, open(kept, encoding="utf-8") as other:
        made, held = one.read(), other.read()
    if made == held:
        return 0
    sys.stderr.writelines(difflib.unified_diff(held.splitlines(True), made.splitlines(True),
                                               os.path.relpath(kept, ROOT), built))
    # The build tree's own target writes it (package/CMakeLists.txt).
    tree = os.path.dirname(os.path.dirname(os.path.abspath(built)))
    print("%s differs from what its source gives: cmake --build %s --target readme" %
          (os.path.relpath(kept, ROOT), os.path.relpath(tree, ROOT)), file=sys.stderr)
    return 1


def main(paths):
    if paths[:1] == ["--same"]:
        return same(*paths[1:])
    if paths[:1] == ["--show"]:
        for path in paths[1:]:
            print("==", path)
            show(path)
        return 0
    failures = []
    for path in paths:
        failures.extend(sorted(set(check(path)), key=lambda failure: int(
            re.match(r"[^:]*:(\d+)", failure).group(1))))
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print("Each quoted text must be the program's as tests/model.py writes it: in a "
              "document's source, a [name]{.text} or a sample, which the build fills in.",
              file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
