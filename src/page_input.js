// The line discipline a terminal's driver gives a program, and the reading
// of what the keyboard sends, with nothing of the page in it: the page hands
// it the terminal's data and the text field's events, each with the field's
// value, and it hands back what to echo, the lines for the program, and the
// value the field should hold. A plain script, for the page (which may be
// opened from the file system, where no module can be imported, and may be
// one file with every script inline) and for Node's tests alike.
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
"use strict";

(function (root) {
  // A key of the keyboard's composition, not a key of its own: its text, if
  // any, comes in the field.
  function isSoftKey(event) {
    return event.keyCode === 229 || event.key === "Unidentified" || event.key === "Process" ||
      event.isComposing === true;
  }

  // options:
  //   echo(text)        writes to the terminal
  //   handOver(pieces)  gives the program what one piece of typing handed
  //                     over, in order: lines, and null for the end of input
  //   interrupt()       Ctrl-C: the program is to be stopped
  //   setField(value)   puts a value into the text field
  //   defer(fn)         runs fn after the current turn (setTimeout 0)
  //   value             the field's value to start from
  function createInput(options) {
    const defer = options.defer || ((fn) => setTimeout(fn, 0));
    // What the user has typed on the current line, a character at a time, so
    // that Backspace takes back a whole character.
    let line = [];
    // Once the program has ended, or Ctrl-C has stopped it, nothing typed
    // reaches it.
    let over = false;
    // The field's value as last read, by characters, and how many of them
    // were handed over already, on a line that could not yet be cleared
    // from the field because a composition held it.
    let seen = Array.from(options.value || "");
    let floor = 0;
    let composing = false;
    // Where the field holds text of lines already handed over: the value to
    // leave in it once no composition holds it (else null).
    let clearTo = null;
    // A real key's turn: from its keydown to the end of that turn, and
    // whether the terminal turned it into data.
    let keyTurn = null;

    // What the call being handled hands over and echoes, sent as it ends.
    let handed = [];
    let echoed = "";

    function flush() {
      if (echoed.length > 0) {
        const text = echoed;
        echoed = "";
        options.echo(text);
      }
      if (handed.length > 0) {
        const pieces = handed;
        handed = [];
        options.handOver(pieces);
      }
    }

    // As a terminal in canonical mode: characters echo and gather into a
    // line, Backspace edits it, Enter hands it over with its line break,
    // Ctrl-D hands over what is typed without one, or, on an empty line, is
    // the end of input, and Ctrl-C stops the program. A Tab is a blank to
    // the program; it is shown as one blank, so that Backspace takes back
    // exactly what it showed. True where the character ended a line.
    function character(c) {
      if (c === "\r" || c === "\n") {
        echoed += "\r\n";
        handed.push(line.join("") + "\n");
        line = [];
        return true;
      }
      if (c === "\x7f" || c === "\b") {
        erase();
      } else if (c === "\x04") {
        if (line.length === 0) {
          handed.push(null);
        } else {
          handed.push(line.join(""));
          line = [];
        }
        return true;
      } else if (c === "\x03") {
        // As the driver does for the interrupt: the line dropped, and what
        // this piece of typing handed over never reaches the program.
        line = [];
        over = true;
        handed = [];
        flush();
        options.interrupt();
      } else if (c === "\t") {
        line.push(c);
        echoed += " ";
      } else if (c >= " ") {
        line.push(c);
        echoed += c;
      }
      return false;
    }

    function erase() {
      if (line.length > 0) {
        line.pop();
        echoed += "\b \b";
      }
    }

    // The field's value, compared with the value last read: what is gone
    // from its end is erased, what is new is typed. A replacement is both.
    function read(value) {
      const now = Array.from(value);
      let same = 0;
      while (same < now.length && same < seen.length && now[same] === seen[same]) {
        same++;
      }
      // Text of lines handed over already is not the current line's.
      for (let i = Math.max(same, floor); i < seen.length; i++) {
        erase();
      }
      floor = Math.min(floor, same);
      let keep = null;
      for (let i = same; i < now.length && !over; i++) {
        if (character(now[i])) {
          keep = i + 1;
        }
      }
      seen = now;
      if (keep !== null) {
        clearTo = now.slice(keep).join("");
        floor = keep;
      }
    }

    // The field holds only the current line's text once nothing composes:
    // what a line handed over left there is no longer the keyboard's to
    // edit, and a keyboard reads the field to suggest and correct.
    function settle() {
      if (clearTo !== null && !composing && !over) {
        options.setField(clearTo);
        seen = Array.from(clearTo);
        floor = 0;
        clearTo = null;
      }
      flush();
    }

    return {
      // The terminal's own data.
      data(text) {
        if (keyTurn) {
          keyTurn.sent = true;
        }
        for (const c of text) {
          if (over) {
            break;
          }
          if (character(c)) {
            // The field's text, if any, was this line's.
            clearTo = "";
            floor = seen.length;
          }
        }
        settle();
      },

      // An event of the text field, with the field's value as it stands.
      // True where the terminal must not see it: its text is read here.
      event(event, value) {
        if (over) {
          return false;
        }
        let withheld = true;
        switch (event.type) {
        case "keydown":
          // A key's turn ends where another key begins, or at its keyup:
          // a real key's text is in the field before its keyup.
          keyTurn = null;
          if (isSoftKey(event)) {
            break;
          }
          withheld = false;
          {
            const turn = { sent: false };
            keyTurn = turn;
            defer(() => {
              if (keyTurn === turn) {
                keyTurn = null;
              }
            });
          }
          break;
        case "keyup":
          keyTurn = null;
          withheld = isSoftKey(event);
          break;
        case "compositionstart":
          keyTurn = null;
          composing = true;
          break;
        case "compositionupdate":
          composing = true;
          break;
        case "compositionend":
          composing = false;
          read(value);
          break;
        case "beforeinput":
          // A soft Backspace on an empty field deletes nothing there, and
          // so changes no value to read; the line may still hold text the
          // terminal typed (a paste).
          if (event.inputType === "deleteContentBackward" && value === "" &&
              !(keyTurn && keyTurn.sent)) {
            erase();
          }
          break;
        case "input":
          if (keyTurn && keyTurn.sent) {
            // The key's own echo in the field.
            seen = Array.from(value);
            floor = 0;
            const lastBreak = value.lastIndexOf("\n");
            if (lastBreak >= 0) {
              clearTo = value.slice(lastBreak + 1);
            }
          } else {
            read(value);
          }
          break;
        case "blur":
          keyTurn = null;
          withheld = false;
          break;
        default:
          withheld = false;
        }
        settle();
        return withheld;
      },

      // The program has ended: nothing more is read.
      end() {
        over = true;
        line = [];
      },

      // For the tests: the current line.
      get line() {
        return line.join("");
      },
    };
  }

  const api = { createInput };
  if (typeof module === "object" && module.exports) {
    module.exports = api;
  } else {
    root.quorvelantimoInput = api;
  }
})(typeof globalThis === "object" ? globalThis : this);
