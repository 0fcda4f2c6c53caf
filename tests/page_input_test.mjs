// The page's line discipline (src/line_discipline.js) driven by its calls,
// and its keyboard reader (src/page_input.js) driven through the events
// that keyboards send, in the orders and at the delays
// they send them, on a clock of the test's own. The text field does what a
// browser does to it (its value changes before the input event), and the
// terminal does what xterm.js does with any event the reader leaves to it:
// after a keydown 229 it reads the field in a timer and sends the change
// unless a composition has begun, after a composition it sends in a timer
// the composed text that timer did not send, and a real key
// it turns into data at once. So a reader that left text to both, or to
// neither, types it twice or drops it here as on a phone.
//   node --test page_input_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { createInput } from "../src/page_input.js";
import { createLineDiscipline } from "../src/line_discipline.js";

// The line discipline alone: characters, each a call, then one flush. Each
// row: the characters, what one flush echoes, what it hands over, the line
// left, and whether the program was stopped.
/** @type {[string, string, (string | null)[], string, boolean][]} */
const disciplineRows = [
  // Backspace takes back what was shown, and nothing on an empty line.
  ["\x7f3\t\x7f4\b5", "3 \b \b4\b \b5", [], "35", false],
  // Enter and Ctrl-D hand over, each where it stands, in one message.
  ["3\r4\x04\x04", "3\r\n4", ["3\n", "4", null], "", false],
  // Ctrl-C drops the line and what this flush would have handed over, and
  // nothing after it is taken.
  ["3\r4\x035\r", "3\r\n4", [], "", true],
  // Characters below the blank are not the program's.
  ["\x1b\x013", "3", [], "3", false],
];
for (const [typed, echo, handed, line, stopped] of disciplineRows) {
  test("the line discipline: " + JSON.stringify(typed), () => {
    const seen = { echo: "", handed: [], stopped: false };
    const discipline = createLineDiscipline({
      echo: (text) => (seen.echo += text),
      handOver: (pieces) => seen.handed.push(pieces),
      interrupt: () => (seen.stopped = true),
    });
    for (const c of typed) {
      discipline.character(c);
    }
    discipline.flush();
    assert.equal(seen.echo, echo, "the echo");
    assert.deepEqual(seen.handed, handed.length > 0 ? [handed] : [], "one message");
    assert.equal(discipline.line, line, "the line left");
    assert.equal(seen.stopped, stopped, "stopped");
    assert.equal(discipline.over, stopped, "nothing taken after Ctrl-C");
  });
}

// The test's own clock: timers run, each at its time and in the order they
// were set, only as the clock is moved on.
function clock() {
  let now = 0;
  let set = 0;
  let timers = [];
  return {
    setTimeout(fn, ms = 0) {
      timers.push({ at: now + ms, seq: set++, fn });
    },
    tick(ms) {
      const until = now + ms;
      for (;;) {
        const due = timers
          .filter((t) => t.at <= until)
          .sort((a, b) => a.at - b.at || a.seq - b.seq);
        if (due.length === 0) {
          break;
        }
        timers = timers.filter((t) => t !== due[0]);
        now = due[0].at;
        due[0].fn();
      }
      now = until;
    },
  };
}

// One page: the field, the terminal's screen line by line, and what reached
// the program.
function page() {
  const time = clock();
  const setTimeout = time.setTimeout;
  const p = {
    time,
    value: "",
    screen: [""],
    handed: [],
    stopped: false,
    compositionStart: null,
    alreadySent: "",
    composition: null,
  };
  p.input = createInput({
    echo(text) {
      for (let i = 0; i < text.length; i++) {
        if (text.startsWith("\r\n", i)) {
          p.screen.push("");
          i++;
        } else if (text.startsWith("\b \b", i)) {
          p.screen[p.screen.length - 1] = p.screen[p.screen.length - 1].slice(0, -1);
          i += 2;
        } else {
          p.screen[p.screen.length - 1] += text[i];
        }
      }
    },
    handOver(pieces) {
      p.handed.push(...pieces);
    },
    interrupt() {
      p.stopped = true;
      p.input.end();
    },
    setField(value) {
      p.value = value;
    },
    defer: (fn) => setTimeout(fn, 0),
  });
  // An event of the field; what the reader leaves to it, the terminal does.
  p.fire = (event) => {
    if (p.input.event(event, p.value)) {
      return;
    }
    if (event.type === "keydown" && event.keyCode === 229) {
      const before = p.value;
      setTimeout(() => {
        if (p.compositionStart !== null) {
          return;
        }
        const diff = p.value.replace(before, "");
        p.alreadySent = diff;
        if (p.value.length > before.length) {
          p.input.data(diff);
        } else if (p.value.length < before.length) {
          p.input.data("\x7f");
        }
      }, 0);
    } else if (event.type === "compositionstart") {
      p.compositionStart = p.value.length;
      p.alreadySent = "";
    } else if (event.type === "compositionend" && p.compositionStart !== null) {
      const start = p.compositionStart;
      p.compositionStart = null;
      setTimeout(() => {
        const composed = p.value.substring(start + p.alreadySent.length);
        if (composed.length > 0) {
          p.input.data(composed);
        }
      }, 0);
    }
  };
  return p;
}

// The steps of a row. Each is a function of the page; `wait` moves the
// clock on, and everything else happens in one turn.
const wait = (ms) => (p) => p.time.tick(ms);
// A soft keyboard's key: keyCode 229, key "Unidentified".
const down = (p) => p.fire({ type: "keydown", keyCode: 229, key: "Unidentified" });
const up = (p) => p.fire({ type: "keyup", keyCode: 229, key: "Unidentified" });
// Text the keyboard commits, as the browser puts it into the field.
const edit =
  (inputType, change, data = null) =>
  (p) => {
    p.fire({ type: "beforeinput", inputType, data });
    p.value = change(p.value);
    p.fire({ type: "input", inputType, data, isComposing: false });
  };
const text = (t) => edit("insertText", (v) => v + t, t);
const backspace = edit("deleteContentBackward", (v) => Array.from(v).slice(0, -1).join(""));
const lineBreak = edit("insertLineBreak", (v) => v + "\n");
const replace = (from, to) =>
  edit("insertReplacementText", (v) => v.slice(0, v.lastIndexOf(from)) + to, to);
// A composition: its start, unless one is going on, and each update (the
// whole composed text so far, in the field in place of the last, whatever
// came after it staying), then its end.
const compose =
  (...updates) =>
  (p) => {
    if (p.composition === null) {
      p.fire({ type: "compositionstart" });
      p.composition = { start: p.value.length, end: p.value.length };
    }
    for (const u of updates) {
      p.fire({ type: "compositionupdate", data: u });
      p.fire({ type: "beforeinput", inputType: "insertCompositionText", data: u });
      const { start, end } = p.composition;
      p.value = p.value.slice(0, start) + u + p.value.slice(end);
      p.composition.end = start + u.length;
      p.fire({ type: "input", inputType: "insertCompositionText", data: u, isComposing: true });
    }
  };
// The keyboard's last change to the composed text with no event for it: the
// field holds it when compositionend comes, and no input event follows.
const commitQuietly = (u) => (p) => {
  const { start, end } = p.composition;
  p.value = p.value.slice(0, start) + u + p.value.slice(end);
  p.composition.end = start + u.length;
};
const composeEnd = (data) => (p) => {
  p.composition = null;
  p.fire({ type: "compositionend", data });
};
// The input event some engines send after compositionend, in the same turn,
// the value unchanged: Firefox's, and a keyboard's that commits its word
// as inserted text.
const lateInput =
  (data, inputType = "insertCompositionText") =>
  (p) =>
    p.fire({ type: "input", inputType, data, isComposing: false });
// A real key of a desktop or hardware keyboard: the terminal turns it into
// data in its keydown, and, in its screen-reader mode, lets the browser put
// it into the field too (all but letters in capitals, which it takes from
// keypress and cancels). Enter clears the field first, as the terminal does.
const key = (name) => (p) => {
  const keyCode = { Enter: 13, Backspace: 8, Tab: 9 }[name] ?? name.toUpperCase().charCodeAt(0);
  const event = { type: "keydown", keyCode, key: name, isComposing: false };
  if (!p.input.event(event, p.value)) {
    if (name === "Enter") {
      p.value = "";
      p.input.data("\r");
      edit("insertLineBreak", (v) => v + "\n")(p);
    } else if (name === "Backspace") {
      p.input.data("\x7f");
      backspace(p);
    } else if (name === "Tab") {
      p.input.data("\t");
    } else if (/^[A-Z]$/.test(name)) {
      p.input.data(name);
    } else {
      p.input.data(name);
      edit("insertText", (v) => v + name, name)(p);
    }
  }
  p.fire({ type: "keyup", keyCode, key: name });
};
// A real key that the terminal sends nothing for, though the browser puts
// its text into the field: a dead key's accent, a character of a layout
// the terminal does not map.
const deadKey = (t) => (p) => {
  const event = { type: "keydown", keyCode: 222, key: "Dead", isComposing: false };
  if (!p.input.event(event, p.value)) {
    edit("insertText", (v) => v + t, t)(p);
  }
  p.fire({ type: "keyup", keyCode: 222, key: "Dead" });
};
// What the terminal itself reads and sends: a paste, Ctrl-D, Ctrl-C, the
// buttons' keys.
const data = (d) => (p) => p.input.data(d);

// A soft key, keydown, text and keyup at once, and a finger's time before
// the next.
const soft = (t) => [down, text(t), up, wait(50)];

// Each row: the steps, what must reach the program, the line being typed
// at the end, the screen's last line where it is not that line, and, where
// given, what the text field holds.
/** @type {[string, any[], (string | null)[], string, string?, string?][]} */
const rows = [
  // A soft keyboard's digits, keydown, text and keyup at once.
  ["keydown, text, keyup at once", [...soft("3"), ...soft("4")], [], "34"],
  // The text some milliseconds after its keydown: after the terminal's own
  // timer has read an unchanged field.
  [
    "text 20 ms after its keydown",
    [down, wait(20), text("3"), up, down, wait(20), text("4"), up],
    [],
    "34",
  ],
  [
    "text 40 ms after its keydown",
    [down, wait(40), text("3"), up, wait(5), down, wait(40), text("4"), up],
    [],
    "34",
  ],
  // The text after the keyup, in the same turn: before that timer ran.
  [
    "keydown, keyup, then the text at once",
    [down, up, text("3"), wait(50), down, up, text("4")],
    [],
    "34",
  ],
  // And 100 ms after the keyup.
  [
    "the text 100 ms after its keyup",
    [down, up, wait(100), text("3"), down, up, wait(100), text("4")],
    [],
    "34",
  ],
  // Two keys down before either's text, as fast typing gives.
  [
    "two keydowns, then both texts",
    [down, down, wait(10), text("3"), wait(10), text("4"), up, up],
    [],
    "34",
  ],
  // 5, Backspace, 3 from a soft keyboard, its Backspace a key 229 too, and
  // Enter as an input event alone.
  [
    "5, Backspace, 3, Enter, each a key 229",
    [
      ...soft("5"),
      wait(30),
      down,
      wait(30),
      backspace,
      up,
      wait(30),
      ...soft("3"),
      down,
      lineBreak,
      up,
      wait(50),
    ],
    ["3\n"],
    "",
  ],
  // The same with each text after its keyup.
  [
    "5, Backspace, 3, each text after its keyup",
    [
      down,
      up,
      text("5"),
      wait(60),
      down,
      up,
      wait(60),
      backspace,
      down,
      up,
      wait(100),
      text("3"),
      down,
      up,
      wait(20),
      lineBreak,
    ],
    ["3\n"],
    "",
  ],
  // A soft keyboard's Enter with no key event at all.
  ["Enter as insertLineBreak alone", [text("3"), text(" "), text("4"), lineBreak], ["3 4\n"], ""],
  // A composition as Chrome ends it: the last input, then compositionend.
  [
    "a composition, ended after its input",
    [down, compose("y"), wait(5), composeEnd("y"), up, wait(20)],
    [],
    "y",
  ],
  // As Firefox ends it: an input event after compositionend, same turn.
  [
    "an input event after compositionend, same turn",
    [down, compose("y"), composeEnd("y"), lateInput("y"), up, wait(20)],
    [],
    "y",
  ],
  [
    "an insertText event after compositionend, same turn",
    [compose("y"), composeEnd("y"), lateInput("y", "insertText"), wait(20)],
    [],
    "y",
  ],
  // Voice typing: one composition, the words changing as they are heard.
  [
    "voice typing",
    [compose("tiga", "3", "3 4"), wait(100), composeEnd("3 4"), wait(1), lineBreak],
    ["3 4\n"],
    "",
  ],
  // A tapped suggestion that replaces the word typed, then Enter.
  [
    "an autocorrect replacement",
    [...soft("t"), ...soft("a"), replace("ta", "ya"), lineBreak],
    ["ya\n"],
    "",
  ],
  // A composed word, then the keyboard's Enter key as a real key.
  [
    "a composition, then a real Enter",
    [compose("n"), composeEnd("n"), wait(3), key("Enter")],
    ["n\n"],
    "",
  ],
  // A composition whose last text comes only in the field by its end, then
  // a real Enter: the whole word is the line's, not its first letter.
  [
    "a composition committed with no input event, then a real Enter",
    [compose("3"), commitQuietly("34"), composeEnd("34"), key("Enter")],
    ["34\n"],
    "",
  ],
  // Two lines in one commit (a pasted suggestion): the second stays typed,
  // and in the field, for the keyboard to go on from.
  ["two lines in one piece of text", [text("2\n3"), ...soft("4")], ["2\n"], "34"],
  // A desktop keyboard: each key once, though the field takes it too.
  [
    "desktop keys",
    [key("3"), key("4"), key("Backspace"), key("Tab"), key("5"), key("Enter")],
    ["3\t5\n"],
    "",
  ],
  // Letters in capitals, which the terminal takes from keypress.
  ["capitals from a desktop keyboard", [key("Y"), key("Enter")], ["Y\n"], ""],
  // Desktop and soft keys on one line, as a phone with a keyboard attached.
  ["a hardware key between soft ones", [...soft("1"), key("2"), ...soft("3")], [], "123"],
  // A paste, then a soft Backspace in the empty field: the field never held
  // the pasted text, the line does.
  ["a paste, then a soft Backspace", [data("12"), down, backspace, up], [], "1"],
  // Lines and the end of input in one paste.
  ["a paste with two lines and the end", [data("2\r3\r\x04")], ["2\n", "3\n", null], ""],
  // Ctrl-D after digits hands them over without a line break, and the
  // field lets them go, as after Enter; on an empty line it is the end.
  [
    "Ctrl-D after digits, then on an empty line",
    [...soft("1"), ...soft("2"), data("\x04"), data("\x04")],
    ["12", null],
    "",
    "12",
    "",
  ],
  // Backspace erases one character, whichever way it comes: two soft
  // digits, then a soft Backspace, which changes the field as well as
  // coming as beforeinput; a paste (not in the field), then a real
  // Backspace, which the terminal sends and the field takes as well.
  [
    "two soft digits, then a soft Backspace",
    [...soft("3"), ...soft("4"), down, backspace, up],
    [],
    "3",
  ],
  ["a paste, then a real Backspace", [data("123"), key("Backspace")], [], "12"],
  // A real key with no data of the terminal's: its text is the field's.
  ["a dead key's text in the field", [deadKey("´"), key("Enter")], ["´\n"], ""],
  // Ctrl-D or Enter by the buttons or the terminal while a composition goes
  // on: the composed text stays in the field, the keyboard's, and what it
  // adds later is new, not the whole word again (34, not 334).
  [
    "Ctrl-D during a composition that goes on",
    [compose("3"), data("\x04"), compose("34"), composeEnd("34")],
    ["3"],
    "4",
    "34",
  ],
  [
    "Enter during a composition that goes on",
    [compose("3"), data("\r"), compose("34"), composeEnd("34"), data("\r")],
    ["3\n", "4\n"],
    "",
  ],
  // Enter from the terminal during a composition, a paste, then the
  // composition revised: the line handed over is not typed again, and the
  // pasted 5 stays before the new 4.
  [
    "Enter during a composition, a paste, the composition revised",
    [compose("3 4"), data("\r"), data("5"), compose("34"), composeEnd("34")],
    ["3 4\n"],
    "54",
  ],
  // The same Enter, then the composed 53 taken back to 5, then to 53 and 5
  // again: the second 3 was the new line's, and goes with it.
  [
    "Enter during a composition, its text taken back below the line's end",
    [compose("53"), data("\r"), compose("5", "53", "5"), composeEnd("5")],
    ["53\n"],
    "",
  ],
  // The keyboard takes back the line break it put into the field while it
  // composed: that line is handed over already, and the pasted line after
  // it keeps its two characters.
  [
    "Enter during a composition, a paste, the Enter taken back",
    [compose("5"), lineBreak, data("54"), backspace, composeEnd("5")],
    ["5\n"],
    "54",
  ],
  // Two lines in one commit, then the field emptied at once (a word
  // deleted): the second line's text goes with it.
  [
    "two lines in one piece of text, then the field emptied",
    [text("2\n34"), edit("deleteWordBackward", () => "")],
    ["2\n"],
    "",
  ],
  // Ctrl-C drops the line, stops, and nothing typed after it counts.
  // (The ^C is the page's to echo, as it stops the program.)
  ["Ctrl-C", [...soft("3"), data("\x03"), ...soft("4"), lineBreak], [], "", "3"],
];

for (const [name, steps, handed, line, shown = line.replace(/\t/g, " "), field] of rows) {
  test(name, () => {
    const p = page();
    for (const step of steps) {
      step(p);
    }
    // Whatever timers are left have had their time.
    p.time.tick(1000);
    assert.deepEqual(p.handed, handed, "what reached the program");
    assert.equal(p.input.line, line, "the line being typed");
    assert.equal(p.screen[p.screen.length - 1], shown, "the line's echo");
    if (field !== undefined) {
      assert.equal(p.value, field, "the text field");
    }
    if (name === "Ctrl-C") {
      assert.ok(p.stopped, "Ctrl-C stops the program");
    }
  });
}

// Each line handed over is echoed as typed, on a line of its own.
test("the echo of lines handed over", () => {
  const p = page();
  for (const step of [
    ...soft("5"),
    down,
    backspace,
    up,
    ...soft("3"),
    lineBreak,
    key("4"),
    key("Enter"),
  ]) {
    step(p);
  }
  p.time.tick(1000);
  assert.deepEqual(p.screen, ["3", "4", ""]);
  assert.equal(p.value, "", "the field after the lines");
});
