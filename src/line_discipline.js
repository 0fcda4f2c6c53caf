// The line discipline a terminal's driver gives a program in canonical
// mode, as a state of characters and edits driven by calls: the line being
// typed, what to echo, and what to hand the program. It reads no event and
// knows no page; page_input.js decides which characters were typed. A
// module, as the page's bundle and Node's tests import it alike.

// options:
//   echo(text)        writes to the terminal
//   handOver(pieces)  gives the program what one piece of typing handed
//                     over, in order: lines, and null for the end of input
//   interrupt()       Ctrl-C: the program is to be stopped
// What a series of calls echoes and hands over is held until flush(), so
// that a piece of typing, however many lines it brings, is one message.
export const createLineDiscipline = (options) => {
  const state = { options, line: [], over: false, handed: [], echoed: "" };
  return {
    character: (c) => character(state, c),
    erase: () => erase(state),
    flush: () => flush(state),
    // The program has ended: nothing more is taken.
    end() {
      state.over = true;
      state.line = [];
    },
    // Once the program has ended, or Ctrl-C has stopped it, nothing typed
    // reaches it.
    get over() {
      return state.over;
    },
    // What the user has typed on the current line.
    get line() {
      return state.line.join("");
    },
  };
};

function flush(state) {
  if (state.echoed.length > 0) {
    const text = state.echoed;
    state.echoed = "";
    state.options.echo(text);
  }
  if (state.handed.length > 0) {
    const pieces = state.handed;
    state.handed = [];
    state.options.handOver(pieces);
  }
}

// As a terminal in canonical mode: characters echo and gather into a
// line, Backspace edits it, Enter hands it over with its line break,
// Ctrl-D hands over what is typed without one, or, on an empty line, is
// the end of input, and Ctrl-C stops the program. A Tab is a blank to the
// program; it is shown as one blank, so that Backspace takes back exactly
// what it showed. The line is kept a character at a time, so that
// Backspace takes back a whole character. True where the character ended
// a line.
function character(state, c) {
  if (state.over) {
    return false;
  }
  if (c === "\r" || c === "\n") {
    state.echoed += "\r\n";
    state.handed.push(state.line.join("") + "\n");
    state.line = [];
    return true;
  }
  if (c === "\x04") {
    state.handed.push(state.line.length === 0 ? null : state.line.join(""));
    state.line = [];
    return true;
  }
  if (c === "\x7f" || c === "\b") {
    erase(state);
  } else if (c === "\x03") {
    interrupt(state);
  } else if (c === "\t") {
    state.line.push(c);
    state.echoed += " ";
  } else if (c >= " ") {
    state.line.push(c);
    state.echoed += c;
  }
  return false;
}

function erase(state) {
  if (state.line.length > 0) {
    state.line.pop();
    state.echoed += "\b \b";
  }
}

// As the driver does for the interrupt: the line dropped, and what this
// piece of typing handed over never reaches the program.
function interrupt(state) {
  state.line = [];
  state.over = true;
  state.handed = [];
  flush(state);
  state.options.interrupt();
}
