#!/usr/bin/env bash
# The program in a real terminal: tmux, 80 columns by 24 rows, typed into as
# a person types, waiting for each prompt before answering, and the screen
# compared with the one expected at each step. With --end-of-input KEY, also
# the end of input typed as KEY (C-d on a Unix terminal) at each place where
# it can come, each in a session of its own. With --wine-console-trace (the
# Windows executable under wine), also how each yes clears the console,
# read from wine's trace of the console calls.
#   terminal.sh SCREENS_DIR [--end-of-input KEY] [--wine-console-trace]
#               [EMULATOR ...] PROGRAM
set -euo pipefail
screens=$1
shift
end_key=
if [ "$1" = --end-of-input ]; then
    end_key=$2
    shift 2
fi
trace=
if [ "$1" = --wine-console-trace ]; then
    trace=yes
    shift
fi
program=$(printf '%q ' "$@")
work=$(mktemp -d)
socket=$work/tmux.sock
tmux() { command tmux -S "$socket" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failed=0
session=dialogue
# The shell around the program keeps its exit status, then shows a prompt of
# its own, as an interactive shell would.
#   start SESSION [BEFORE [AFTER]]   (shell text around the program: a pipe
#                                     into it, a redirection of its output)
start() {
    session=$1
    local run=$program
    if [ -n "$trace" ]; then
        run="WINEDEBUG=trace+console $program 2>'$work/$session.trace'"
    fi
    tmux new-session -d -x 80 -y 24 -s "$session" \
        "${2:-}$run${3:-}; echo \$? >'$work/$session.status'; printf 'shell\$ '; sleep 60"
}
start dialogue

screen() { tmux capture-pane -p -t "$session" | sed -e 's/[[:space:]]*$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
cursor() { tmux display-message -p -t "$session" '#{cursor_x} #{cursor_y}'; }

# Waits until the cursor stands right after PROMPT on its line: the prompt
# is on the screen and the program is waiting.
wait_prompt() {
    local prompt=$1 x y line
    # The pane's lines come without their trailing blanks.
    local shown=${prompt% }
    # Generous: wine takes a few seconds to start a console.
    for _ in $(seq 400); do
        read -r x y <<<"$(cursor)"
        line=$(tmux capture-pane -p -t "$session" -S "$y" -E "$y")
        if [ "$x" -eq "${#prompt}" ] && [ "$line" = "$shown" ]; then
            return 0
        fi
        sleep 0.05
    done
    echo "timed out waiting for the prompt '$prompt'; the screen:" >&2
    screen >&2
    exit 1
}

type_line() { tmux send-keys -t "$session" -l "$1"; tmux send-keys -t "$session" Enter; }

expect_screen() {
    local name=$1
    screen >"$work/$name.actual"
    if ! cmp -s "$screens/$name.screen" "$work/$name.actual"; then
        echo "screen '$name' differs. Expected:" >&2
        cat "$screens/$name.screen" >&2
        echo "On the screen:" >&2
        cat "$work/$name.actual" >&2
        diff -u --label expected --label "on the screen" "$screens/$name.screen" "$work/$name.actual" >&2 || true
        failed=1
    fi
}

# The program's texts, from the model: base_prompt, exponent_prompt,
# question, rejected, ... (the screens themselves stay hand-written).
texts=$(python3 -B "$(dirname "$0")/model.py" --texts=shell)
eval "$texts"

wait_prompt "$base_prompt"
type_line 3
wait_prompt "$exponent_prompt"
type_line 4
wait_prompt "$question"
expect_screen calculation

type_line x
wait_prompt "$question"
expect_screen rejected

# Ten more wrong answers on one line, thirty lines more: the screen scrolls,
# and what scrolls off goes to the terminal's scroll-back, which a yes must
# empty as well as the window.
type_line xxxxxxxxxx
# The first of the ten questions already stands where the cursor waits, so
# the wait is for all eleven rejections, the scroll-back included.
for _ in $(seq 400); do
    rejections=$(tmux capture-pane -p -t "$session" -S - | grep -cF "$rejected" || true)
    [ "$rejections" -lt 11 ] || break
    sleep 0.05
done
wait_prompt "$question"
history=$(tmux display-message -p -t "$session" '#{history_size}')
if [ "$history" -eq 0 ]; then
    echo "ten rejections did not scroll the screen: the scroll-back's clear is not tested" >&2
    failed=1
fi
type_line y
wait_prompt "$base_prompt"
expect_screen cleared
history=$(tmux display-message -p -t "$session" '#{history_size}')
if [ "$history" -ne 0 ]; then
    echo "after a yes, $history lines are left in the scroll-back:" >&2
    tmux capture-pane -p -t "$session" -S - -E -1 >&2
    failed=1
fi

type_line '5 2'
wait_prompt "$question"
expect_screen one_line

type_line y
wait_prompt "$base_prompt"
type_line abc
wait_prompt "$base_prompt"
expect_screen unreadable

type_line 2
wait_prompt "$exponent_prompt"
type_line 3
wait_prompt "$question"
# expect_end STATUS: the program ends with STATUS, by itself, and without
# waiting for more input.
expect_end() {
    local want=$1 status
    for _ in $(seq 200); do
        [ -s "$work/$session.status" ] && break
        sleep 0.05
    done
    status=$(cat "$work/$session.status" 2>/dev/null || echo "none: still running")
    if [ "$status" != "$want" ]; then
        echo "$session: expected the program ended with status $want, got $status" >&2
        screen >&2
        failed=1
    fi
}

type_line n
expect_end 0

# Windows 10 and 11 print the clear's sequence as text unless the console's
# virtual-terminal processing (4) is on, which wine does not need: each
# clear must turn it on, write the sequence, and put the mode back as it
# was. Two yeses above: two clears, each so.
if [ -n "$trace" ]; then
    clears=$(awk '
        function hex(text,    i, n) {
            n = 0
            for (i = 1; i <= length(text); i++)
                n = n * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
            return n
        }
        function vt(mode) { return int(mode / 4) % 2 == 1 }
        /:trace:console:SetConsoleMode \(/ {
            mode = $0; sub(/.*,/, "", mode); sub(/\).*/, "", mode); mode = hex(mode)
            if (state == "" && vt(mode)) { state = "on"; on = mode; next }
            if (state == "written") {
                if (mode == on - 4) { clears++ } else { bad = bad " mode " mode " put back" }
                state = ""; next
            }
            bad = bad " mode " mode " set at the wrong time"; state = ""; next
        }
        /:trace:console:WriteConsoleA \(.*\\x1b\[H\\x1b\[2J\\x1b\[3J/ {
            if (state == "on") { state = "written" } else { bad = bad " the clear written without the mode" }
        }
        END { print (bad == "" ? clears + 0 : "bad:" bad) }
    ' "$work/dialogue.trace")
    if [ "$clears" != 2 ]; then
        echo "the console's mode around the clears: $clears (expected 2 clears, each with" \
             "virtual-terminal processing turned on before it and the mode put back after)" >&2
        failed=1
    fi
fi

if [ -n "$end_key" ]; then
    # At the first prompt: the calculation is left unfinished, and the
    # prompt's line is closed, so that the shell's prompt stands on its own.
    start end_at_base
    wait_prompt "$base_prompt"
    tmux send-keys -t "$session" $end_key
    expect_end 1
    expect_screen end_at_base

    # At the question: as good as a no.
    start end_at_question
    wait_prompt "$base_prompt"
    type_line '3 4'
    wait_prompt "$question"
    tmux send-keys -t "$session" $end_key
    expect_end 0
    expect_screen end_at_question

    # Digits, then the end twice: the first hands over the digits with no
    # line break, the second is the end itself, which is then remembered:
    # the exponent's prompt finds it without asking the terminal again.
    start end_after_digits
    wait_prompt "$base_prompt"
    tmux send-keys -t "$session" -l 3
    tmux send-keys -t "$session" $end_key
    sleep 0.2
    tmux send-keys -t "$session" $end_key
    expect_end 1
    expect_screen end_after_digits
fi

# Whether the window is cleared depends on standard output alone. Typed at
# the terminal with the output redirected to a file: the file gets a form
# feed, and no sequence meant for a terminal.
start redirected "" " >'$work/redirected.out'"
# Typed once the first prompt is in the file; under wine, also once its
# console has taken the terminal out of canonical mode, which it does when
# the program first reads, dropping whatever was typed before.
tty=$(tmux display-message -p -t "$session" '#{pane_tty}')
for _ in $(seq 400); do
    if [ "$(tail -c ${#base_prompt} "$work/redirected.out" 2>/dev/null)" = "$base_prompt" ] &&
        { [ -z "$trace" ] || stty -F "$tty" -a | grep -q -- -icanon; }; then
        break
    fi
    sleep 0.05
done
for line in '3 4' y '5 2' n; do
    type_line "$line"
done
expect_end 0
feeds=$(tr -cd '\f' <"$work/redirected.out" | wc -c)
escapes=$(tr -cd '\033' <"$work/redirected.out" | wc -c)
if [ "$feeds" -ne 1 ] || [ "$escapes" -ne 0 ]; then
    echo "output redirected to a file from a terminal: $feeds form feeds (expected 1) and" \
        "$escapes escapes (expected none) in the file" >&2
    failed=1
fi

# Input piped from another command, output on the terminal: the yes clears
# the terminal, and nothing of the first calculation (7^3 = 343) is left on
# the screen or in its scroll-back, only the second (6^3 = 216).
start piped "printf '7 3\\ny\\n6 3\\nn\\n' | "
expect_end 0
if tmux capture-pane -p -t "$session" -S - | grep -qF 343 || ! screen | grep -qF 216; then
    echo "input piped, output on the terminal: the terminal was not cleared:" >&2
    tmux capture-pane -p -t "$session" -S - >&2
    failed=1
fi
exit "$failed"
