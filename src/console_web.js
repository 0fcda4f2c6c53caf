// The page's half of the web console: an 80 by 24 terminal, the line
// discipline a terminal's driver gives a program, and the host functions
// console_web.cpp calls. The program's own texts come from the program;
// the page's texts around the terminal are the page's.
"use strict";

(function () {
  const term = new Terminal({
    cols: 80,
    rows: 24,
    // The program writes bare line breaks, as on Linux; a terminal's driver
    // adds the carriage return.
    convertEol: true,
    // So that a screen reader reads the dialogue as it is written.
    screenReaderMode: true,
    scrollback: 1000,
    cursorBlink: true,
    fontFamily: "monospace",
    fontSize: 16,
  });
  term.open(document.getElementById("terminal"));
  term.focus();

  const encoder = new TextEncoder();
  // What the user has typed on the current line, a character at a time, so
  // that Backspace takes back a whole character.
  let line = [];
  // Lines handed over and not yet read, and the end of input once typed.
  const ready = [];
  let ended = false;
  let waiting = null;

  function hand_over(text) {
    if (text.length > 0) {
      ready.push(encoder.encode(text));
    }
    wake();
  }

  function wake() {
    if (waiting !== null) {
      const resolve = waiting;
      waiting = null;
      resolve();
    }
  }

  // As a terminal in canonical mode: characters echo and gather into a line,
  // Backspace edits it, Enter hands it over with its line break, and Ctrl-D
  // hands over what is typed without one, or, on an empty line, is the end
  // of input. A paste arrives as typed characters.
  function typed(data) {
    for (const c of data) {
      if (c === "\r" || c === "\n") {
        term.write("\r\n");
        hand_over(line.join("") + "\n");
        line = [];
      } else if (c === "\x7f" || c === "\b") {
        if (line.length > 0) {
          line.pop();
          term.write("\b \b");
        }
      } else if (c === "\x04") {
        if (line.length === 0) {
          ended = true;
          wake();
        } else {
          hand_over(line.join(""));
          line = [];
        }
      } else if (c >= " ") {
        line.push(c);
        term.write(c);
      }
    }
  }
  const typing = term.onData(typed);

  async function hostRead(size) {
    while (ready.length === 0 && !ended) {
      await new Promise((resolve) => {
        waiting = resolve;
      });
    }
    if (ready.length === 0) {
      // The end, once: a later read finds more typed lines if there are
      // any, as a terminal's does. The program itself remembers the end.
      ended = false;
      return new Uint8Array(0);
    }
    const first = ready[0];
    if (first.length <= size) {
      ready.shift();
      return first;
    }
    ready[0] = first.subarray(size);
    return first.subarray(0, size);
  }

  function hostWrite(bytes) {
    term.write(bytes);
    return bytes.length;
  }

  function hostError(bytes) {
    console.error(new TextDecoder().decode(bytes));
  }

  const what = {
    0: "Program sudah selesai.",
    1: "Program berhenti karena masukan berakhir sebelum perhitungan selesai.",
  };

  function finished(status) {
    typing.dispose();
    term.options.cursorBlink = false;
    document.getElementById("ended-what").textContent =
      what[status] || "Program berhenti dengan status keluar " + status + ".";
    document.getElementById("ended").hidden = false;
    document.getElementById("again").focus();
    window.quorvelantimo.status = status;
  }

  document.getElementById("again").addEventListener("click", () => {
    window.location.reload();
  });

  // The runtime ends the program by throwing its ExitStatus up the stack.
  // From a read the user's typing resumed, that stack ends in a promise of
  // the page's, which would report it as an error: it is the program's
  // regular end, which onExit has already shown.
  window.addEventListener("unhandledrejection", (event) => {
    if (event.reason && event.reason.name === "ExitStatus") {
      event.preventDefault();
    }
  });

  // For the tests: the terminal, and the status once the program has ended.
  window.quorvelantimo = { term: term, status: null };

  createQuorvelantimo({
    hostRead: hostRead,
    hostWrite: hostWrite,
    hostError: hostError,
    onExit: finished,
    // The program writes through the host; anything else is the runtime's.
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  });
})();
