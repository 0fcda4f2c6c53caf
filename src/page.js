// The page's half of the web console: a terminal as wide as the screen
// allows (80 by 24 where there is room), the line discipline a terminal's
// driver gives a program, Ctrl-C and Ctrl-D also as buttons for phones, and
// the program itself in a worker, which the page hands the lines typed and
// which hands the page its writes. The program's own texts come from the
// program; the page's texts around the terminal are the page's.
"use strict";

(function () {
  // What a screen reader says of the terminal, in the page's language. Set
  // before the terminal is made, which reads them as it opens.
  Terminal.strings.promptLabel = "Masukan untuk program";
  Terminal.strings.tooMuchOutput =
    "Keluaran terlalu banyak untuk dibacakan. Telusuri baris-barisnya satu per satu.";

  const widest = 80;
  const rows = 24;
  // Below 12 CSS pixels the digits are hard to read on a phone; 44 columns
  // hold the program's title and rules on one row.
  const largestFont = 16;
  const smallestFont = 12;
  const fewestColumns = 44;

  const term = new Terminal({
    cols: widest,
    rows: rows,
    // The program writes bare line breaks, as on Linux; a terminal's driver
    // adds the carriage return.
    convertEol: true,
    // So that a screen reader reads the dialogue as it is written.
    screenReaderMode: true,
    scrollback: 1000,
    cursorBlink: true,
    fontFamily: "monospace",
    fontSize: largestFont,
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  const box = document.getElementById("terminal");
  term.open(box);
  // A scrollable box is a stop of its own for Tab in some browsers: Shift+Tab
  // would land there, inside the terminal, instead of leaving it.
  term.element.querySelector(".xterm-viewport").tabIndex = -1;

  // The columns are the fit addon's, for the room the box has; the rows stay
  // 24, and the page scrolls instead. The largest font that gives all 80
  // columns, else the largest that keeps the 44 of the title; longer lines
  // wrap, as on a narrow terminal.
  function fitColumns(fontSize) {
    if (term.options.fontSize !== fontSize) {
      term.options.fontSize = fontSize;
    }
    const proposed = fit.proposeDimensions();
    return proposed ? Math.min(widest, proposed.cols) : widest;
  }

  function layout() {
    laidOutFor = box.clientWidth;
    // One pass from the largest font down: the first that gives 80 columns,
    // else the first that gave 44, else the smallest.
    let chosen = null;
    let enough = null;
    for (let size = largestFont; size >= smallestFont && chosen === null; size--) {
      const cols = fitColumns(size);
      if (cols >= widest) {
        chosen = size;
      } else if (cols >= fewestColumns && enough === null) {
        enough = size;
      }
    }
    const cols = fitColumns(chosen ?? enough ?? smallestFont);
    if (cols !== term.cols) {
      term.resize(cols, rows);
    }
    // The fit addon leaves room for the scrollbar; the terminal takes it, so
    // that the scrollbar stands beside the last column, not over it.
    const viewport = term.element.querySelector(".xterm-viewport");
    const scrollbar = viewport.offsetWidth - viewport.clientWidth;
    const screen = term.element.querySelector(".xterm-screen");
    term.element.style.width = screen.offsetWidth + scrollbar + "px";
    keepCursorInView();
  }

  // The line being typed stays in sight when a soft keyboard covers part of
  // the page: the visual viewport is what is left of it.
  function keepCursorInView() {
    const view = window.visualViewport;
    if (!view) {
      return;
    }
    const screen = term.element.querySelector(".xterm-screen").getBoundingClientRect();
    const rowHeight = screen.height / term.rows;
    const bottom = screen.top + (term.buffer.active.cursorY + 1) * rowHeight;
    const visibleBottom = view.offsetTop + view.height;
    if (bottom > visibleBottom) {
      window.scrollBy(0, Math.ceil(bottom - visibleBottom + rowHeight / 2));
    } else if (bottom - rowHeight < view.offsetTop) {
      window.scrollBy(0, Math.floor(bottom - rowHeight - view.offsetTop));
    }
  }

  // The width of the box that the terminal was last laid out for. Each font
  // a layout tries can bring a scrollbar of the page's and take it away
  // again, which resizes the visual viewport: laid out again for that, at
  // the same width, the page would lay itself out at every frame, a core
  // busy for as long as it is open. The same width needs only the cursor
  // kept in view.
  let laidOutFor = null;
  let pendingLayout = false;
  function relayout() {
    if (!pendingLayout) {
      pendingLayout = true;
      requestAnimationFrame(() => {
        pendingLayout = false;
        if (box.clientWidth === laidOutFor) {
          keepCursorInView();
        } else {
          layout();
        }
      });
    }
  }
  // A rotation, a resized window and a soft keyboard all change the room.
  new ResizeObserver(relayout).observe(box);
  window.addEventListener("resize", relayout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", relayout);
  }
  layout();
  term.focus();

  const encoder = new TextEncoder();
  // What the user has typed on the current line, a character at a time, so
  // that Backspace takes back a whole character.
  let line = [];
  // Once the program has ended, or Ctrl-C has stopped it, nothing typed
  // reaches it, and nothing it may still have sent reaches the screen.
  let over = false;

  // As a terminal in canonical mode: characters echo and gather into a line,
  // Backspace edits it, Enter hands it over with its line break, Ctrl-D
  // hands over what is typed without one, or, on an empty line, is the end
  // of input, and Ctrl-C stops the program. A paste arrives as typed
  // characters. A Tab is a blank to the program; it is shown as one blank,
  // so that Backspace takes back exactly what it showed.
  function typed(data) {
    // What this piece of typing hands over, in order: lines, and null for
    // the end of input. It goes to the program (see worker_host.js) in
    // one message, however many lines a paste brings; after a Ctrl-C, none.
    const handedOver = [];
    const handOver = (text) => {
      if (text.length > 0) {
        handedOver.push(encoder.encode(text));
      }
    };
    for (const c of data) {
      if (over) {
        return;
      }
      if (c === "\r" || c === "\n") {
        term.write("\r\n");
        handOver(line.join("") + "\n");
        line = [];
      } else if (c === "\x7f" || c === "\b") {
        if (line.length > 0) {
          line.pop();
          term.write("\b \b");
        }
      } else if (c === "\x04") {
        if (line.length === 0) {
          handedOver.push(null);
        } else {
          handOver(line.join(""));
          line = [];
        }
      } else if (c === "\x03") {
        stop();
      } else if (c === "\t") {
        line.push(c);
        term.write(" ");
      } else if (c >= " ") {
        line.push(c);
        term.write(c);
      }
    }
    if (handedOver.length > 0) {
      program.postMessage({ input: handedOver });
    }
    keepCursorInView();
  }
  term.onData(typed);

  // Ctrl-C copies what is selected, as everywhere in a browser, and is the
  // interrupt only with nothing selected. Shift+Tab leaves the terminal, the
  // way a keyboard user gets out of it, since Tab itself is typed into it.
  term.attachCustomKeyEventHandler((event) => {
    if (event.type !== "keydown") {
      return true;
    }
    const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (plainCtrl && event.key.toLowerCase() === "c" && term.hasSelection()) {
      return false;
    }
    if (event.key === "Tab" && event.shiftKey) {
      return false;
    }
    return true;
  });

  // Text that arrives with no key event of its own, as voice typing, a tapped
  // suggestion and several soft keyboards send it: the terminal takes such
  // input itself only with its screen-reader mode off. Anything a key began
  // (a real key, or the keyboard's "composition" key 229) or a composition
  // is the terminal's own, and is left to it.
  const textarea = term.textarea;
  let keyed = false;
  let composing = false;
  // A key's own input comes between its keydown and its keyup.
  textarea.addEventListener("keydown", () => {
    keyed = true;
  }, true);
  textarea.addEventListener("keyup", () => {
    keyed = false;
  }, true);
  textarea.addEventListener("blur", () => {
    keyed = false;
  }, true);
  textarea.addEventListener("compositionstart", () => {
    composing = true;
  }, true);
  textarea.addEventListener("compositionend", () => {
    // The composed text is the terminal's to send; the input event that may
    // follow it in the same turn is not new text.
    setTimeout(() => {
      composing = false;
    }, 0);
  }, true);
  textarea.addEventListener("input", (event) => {
    if (keyed || composing || event.isComposing) {
      return;
    }
    if (event.inputType === "insertText" && event.data) {
      typed(event.data);
    } else if (event.inputType === "deleteContentBackward") {
      typed("\x7f");
    } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      typed("\r");
    }
  }, true);

  // The buttons give a phone the keys it lacks. Each acts as its key, then
  // hands the keyboard back to the terminal.
  function button(id, key) {
    document.getElementById(id).addEventListener("click", () => {
      typed(key);
      if (!over) {
        term.focus();
      }
    });
  }
  button("key-end", "\x04");
  button("key-stop", "\x03");

  const what = {
    0: "Program sudah selesai.",
    1: "Program berhenti karena masukan berakhir sebelum perhitungan selesai (status keluar 1).",
    130: "Program dihentikan dengan Ctrl+C (status keluar 130, seperti yang ditunjukkan shell).",
  };

  function finished(status) {
    over = true;
    term.options.cursorBlink = false;
    term.options.disableStdin = true;
    document.getElementById("ended-what").textContent =
      what[status] || "Program berhenti dengan status keluar " + status + ".";
    document.getElementById("keys").hidden = true;
    document.getElementById("ended").hidden = false;
    document.getElementById("again").focus();
    window.quorvelantimo.status = status;
  }

  // As a terminal's driver does for the interrupt: ^C echoed, the line
  // dropped, and the program ended where it stands, its worker with it,
  // with the status a shell shows for a program that SIGINT ended.
  function stop() {
    line = [];
    program.terminate();
    term.write("^C\r\n");
    finished(130);
  }

  document.getElementById("again").addEventListener("click", () => {
    window.location.reload();
  });

  // For the tests: the terminal, and the status once the program has ended.
  window.quorvelantimo = { term: term, status: null };

  // The program, in a worker of its own (see worker_host.js), made from
  // the page's own copy of its code: a page opened from the file system may
  // not start a worker from a file.
  const source = new Blob(["(" + quorvelantimoWorker.toString() + ")();\n"],
                          { type: "text/javascript" });
  const sourceUrl = URL.createObjectURL(source);
  const program = new Worker(sourceUrl);
  // Its first word says it has read its code; the blob may go.
  program.addEventListener("message", () => URL.revokeObjectURL(sourceUrl), { once: true });
  program.onmessage = (event) => {
    const message = event.data;
    if (over) {
      return;
    }
    if ("write" in message) {
      for (const bytes of message.write) {
        term.write(bytes);
      }
    } else if ("exit" in message) {
      program.terminate();
      finished(message.exit);
    } else if ("error" in message) {
      console.error(message.error);
    } else {
      console.log(message.log);
    }
  };
  program.onerror = (event) => {
    console.error("quorvelantimo: " + event.message);
  };

  // Served from a web site, the page can be installed and then opens with
  // no network. From the file system there is neither: a browser refuses a
  // service worker and a manifest there.
  if (window.isSecureContext && location.protocol.startsWith("http") &&
      "serviceWorker" in navigator) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    navigator.serviceWorker.register("sw.js").catch((error) => {
      // The page works without it; it only cannot open offline.
      console.warn("quorvelantimo: no offline copy: " + error.message);
    });
  }
})();
