"""The hand-written expectations hold only what the model says the program
writes, so that a text changed in the program and the model fails at once
on every fixture and screen still showing the old one, not only in the
suites that run them (the terminal's needs tmux, and runs in none of the
quick tests).

    fixtures.py DIALOGUES SCREENS

DIALOGUES/NAME.out must be what the model writes for DIALOGUES/NAME.in.
Each line of SCREENS/NAME.screen (what terminal.sh reads off tmux, its
trailing blanks dropped) must be one the program shows: empty, a fixed
line, a result line with the power the model computes, or prompts each
followed by what was typed after it (no colon); or the shell's own prompt,
which terminal.sh shows after the program.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402  (beside this file)

PROMPTS = [text.decode() for text in (model.BASE_PROMPT, model.EXPONENT_PROMPT, model.QUESTION)]
FIXED = {line.rstrip() for name, text in model.TEXTS.items() if name != "result"
         for line in text.decode().split("\n")} - {prompt.rstrip() for prompt in PROMPTS}
RESULT = re.compile(re.escape(model.RESULT.decode().strip("\n")).replace("%d", "(-?[0-9]+)") + "$")
SHELL = "shell$"
PROMPT_SPLIT = re.compile("(" + "|".join(map(re.escape, PROMPTS)) + ")")


def shown(line):
    """Whether a screen's line is one the program shows."""
    if line in FIXED or line == SHELL:
        return True
    result = RESULT.match(line)
    if result:
        base, exponent, value = map(int, result.groups())
        return model.power(base, exponent) == value
    # A prompt at the end of the line lost its blanks with the line's.
    for prompt in PROMPTS:
        if line.endswith(prompt.rstrip()):
            line += prompt[len(prompt.rstrip()):]
            break
    pieces = PROMPT_SPLIT.split(line)
    # "", prompt, typed, prompt, typed...: each typed part is the user's,
    # and the screens type no colon: one there is a prompt the program no
    # longer writes.
    return len(pieces) > 1 and pieces[0] == "" and ":" not in "".join(pieces[2::2])


def main():
    dialogues, screens = sys.argv[1:3]
    stale = []
    for given in sorted(glob.glob(os.path.join(dialogues, "*.in"))):
        expected = given[:-len(".in")] + ".out"
        with open(given, "rb") as data, open(expected, "rb") as out:
            if model.dialogue(data.read())[0] != out.read():
                stale.append(expected + ": not what the model writes for " + os.path.basename(given))
    for screen in sorted(glob.glob(os.path.join(screens, "*.screen"))):
        with open(screen, encoding="ascii") as lines:
            for number, line in enumerate(lines.read().split("\n")[:-1], 1):
                if not shown(line):
                    stale.append("%s:%d: no line the program shows: %s" % (screen, number, line))
    for each in stale:
        print(each)
    if not glob.glob(os.path.join(dialogues, "*.in")) or not glob.glob(os.path.join(screens, "*.screen")):
        print("no fixtures or no screens found")
        return 1
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
