// The reading of what the keyboard sends, with nothing of the page in it:
// the page hands it the terminal's data and the text field's events, each
// with the field's value, and it works out which characters were typed and
// erased, for the line discipline (line_discipline.js) to echo and hand
// over, and the value the field should hold. A module, for the page and for
// Node's tests alike, as line_discipline.js is.
//
// Two sources of text, and each piece of text has exactly one owner:
//
// - The terminal's own data (its onData): a key it read itself from a
//   keydown or keypress, a paste, and what a test types with term.input.
// - The text field the terminal keeps under its cursor, for everything
//   else: a soft keyboard's keydown 229 ("Unidentified"), a composition,
//   voice typing, a tapped suggestion, an autocorrect replacement, a soft
//   Backspace or Enter that comes as an input event only. The terminal is
//   not shown these; the field's value is read and compared with the value
//   last read, so that text that comes late, early, twice in events, or
//   only in the value, is taken once, whatever the order.
//
// A real key that the terminal turned into data also changes the field in
// the same turn (its screen-reader mode lets the key through so that a
// screen reader hears it): that change is the key's own, and is taken as
// read, not typed again.
import { createLineDiscipline } from "./line_discipline.js";

// A key of the keyboard's composition, not a key of its own: its text, if
// any, comes in the field.
function isSoftKey(event) {
  return (
    event.keyCode === 229 ||
    event.key === "Unidentified" ||
    event.key === "Process" ||
    event.isComposing === true
  );
}

// options:
//   echo, handOver, interrupt   as line_discipline.js takes them
//   setField(value)   puts a value into the text field
//   defer(fn)         runs fn after the current turn (setTimeout 0)
//   value             the field's value to start from
export const createInput = (options) => {
  const reader = {
    discipline: createLineDiscipline(options),
    setField: options.setField,
    defer: options.defer || ((fn) => setTimeout(fn, 0)),
    // The field's value as last read, by characters, and how many of them
    // were handed over already, on a line that could not yet be cleared
    // from the field because a composition held it.
    seen: Array.from(options.value || ""),
    floor: 0,
    composing: false,
    // Where the field holds text of lines already handed over: the value
    // to leave in it once no composition holds it (else null).
    clearTo: null,
    // A real key's turn: from its keydown to the end of that turn, and
    // whether the terminal turned it into data.
    keyTurn: null,
  };
  return {
    // The terminal's own data.
    data: (text) => data(reader, text),
    // An event of the text field, with the field's value as it stands.
    // True where the terminal must not see it: its text is read here.
    event: (event, value) => fieldEvent(reader, event, value),
    // The program has ended: nothing more is read.
    end: () => reader.discipline.end(),
    // For the tests: the current line.
    get line() {
      return reader.discipline.line;
    },
  };
};

function data(reader, text) {
  if (reader.keyTurn) {
    reader.keyTurn.sent = true;
  }
  for (const c of text) {
    if (reader.discipline.character(c)) {
      // The field's text, if any, was this line's.
      reader.clearTo = "";
      reader.floor = reader.seen.length;
    }
  }
  settle(reader);
}

// The field's value, compared with the value last read: what is gone from
// its end is erased, what is new is typed. A replacement is both.
function read(reader, value) {
  const { discipline, seen } = reader;
  const now = Array.from(value);
  let same = 0;
  while (same < now.length && same < seen.length && now[same] === seen[same]) {
    same++;
  }
  // Text of lines handed over already is not the current line's.
  for (let i = Math.max(same, reader.floor); i < seen.length; i++) {
    discipline.erase();
  }
  reader.floor = Math.min(reader.floor, same);
  /** @type {number | null} */
  let keep = null;
  for (let i = same; i < now.length && !discipline.over; i++) {
    if (discipline.character(now[i])) {
      keep = i + 1;
    }
  }
  reader.seen = now;
  if (keep !== null) {
    reader.clearTo = now.slice(keep).join("");
    reader.floor = keep;
  }
}

// The field holds only the current line's text once nothing composes:
// what a line handed over left there is no longer the keyboard's to edit,
// and a keyboard reads the field to suggest and correct.
function settle(reader) {
  if (reader.clearTo !== null && !reader.composing && !reader.discipline.over) {
    reader.setField(reader.clearTo);
    reader.seen = Array.from(reader.clearTo);
    reader.floor = 0;
    reader.clearTo = null;
  }
  reader.discipline.flush();
}

function fieldEvent(reader, event, value) {
  if (reader.discipline.over) {
    return false;
  }
  const withheld =
    Object.hasOwn(handlers, event.type) && handlers[event.type](reader, event, value);
  settle(reader);
  return withheld;
}

// What each of the field's events does, and whether the terminal is kept
// from seeing it.
const handlers = {
  keydown(reader, event) {
    // A key's turn ends where another key begins, or at its keyup: a real
    // key's text is in the field before its keyup.
    reader.keyTurn = null;
    if (isSoftKey(event)) {
      return true;
    }
    const turn = { sent: false };
    reader.keyTurn = turn;
    reader.defer(() => {
      if (reader.keyTurn === turn) {
        reader.keyTurn = null;
      }
    });
    return false;
  },
  keyup(reader, event) {
    reader.keyTurn = null;
    return isSoftKey(event);
  },
  compositionstart(reader) {
    reader.keyTurn = null;
    reader.composing = true;
    return true;
  },
  compositionupdate(reader) {
    reader.composing = true;
    return true;
  },
  compositionend(reader, event, value) {
    reader.composing = false;
    read(reader, value);
    return true;
  },
  beforeinput(reader, event, value) {
    // A soft Backspace on an empty field deletes nothing there, and so
    // changes no value to read; the line may still hold text the terminal
    // typed (a paste).
    if (
      event.inputType === "deleteContentBackward" &&
      value === "" &&
      !(reader.keyTurn && reader.keyTurn.sent)
    ) {
      reader.discipline.erase();
    }
    return true;
  },
  input(reader, event, value) {
    if (reader.keyTurn && reader.keyTurn.sent) {
      // The key's own echo in the field.
      reader.seen = Array.from(value);
      reader.floor = 0;
      const lastBreak = value.lastIndexOf("\n");
      if (lastBreak >= 0) {
        reader.clearTo = value.slice(lastBreak + 1);
      }
    } else {
      read(reader, value);
    }
    return true;
  },
  blur(reader) {
    reader.keyTurn = null;
    return false;
  },
};
