// The page's half of the web console: a terminal as wide as the screen
// allows (80 by 24 where there is room), the line discipline a terminal's
// driver gives a program (line_discipline.js, fed by page_input.js's
// reading of the keyboard), Ctrl-C and Ctrl-D also as buttons for phones,
// the end, and the program itself (page_program.js), which the page hands
// the lines typed and which hands the page its writes. The program's own
// texts come from the program; the page's texts around the terminal are the
// page's. The entry of the page's one script (see cmake/web_bundle.mjs).
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";
import { createInput } from "./page_input.js";
import { program } from "./page_program.js";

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

const fontFamily = "monospace";
// An element of the page's own, which it always has.
const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));
const box = byId("terminal");

// A character's width at a font size, as the terminal measures it where
// the engine gives a canvas text metrics (see foretold); null where not.
const measure = (() => {
  try {
    const context = /** @type {OffscreenCanvasRenderingContext2D} */ (
      new OffscreenCanvas(1, 1).getContext("2d")
    );
    if (!("fontBoundingBoxAscent" in context.measureText("W"))) {
      return null;
    }
    return (size) => {
      context.font = size + "px " + fontFamily;
      return context.measureText("W").width;
    };
  } catch {
    return null;
  }
})();

// The font and columns the terminal is made with: those the layout is
// likely to choose for the box's width, less about what the terminal's
// padding and scrollbar take. The layout itself comes once the first
// prompt is drawn (see settle), and seldom changes them: a phone's first
// frame is already as wide as its screen.
function likelySize() {
  if (!measure) {
    return { fontSize: largestFont, cols: widest };
  }
  const room = box.clientWidth - 27;
  const columns = (size) =>
    Math.min(widest, Math.floor(room / (Math.round(measure(size) * widest) / widest)));
  /** @type {number | null} */
  let enough = null;
  for (let size = largestFont; size >= smallestFont; size--) {
    if (columns(size) >= widest) {
      return { fontSize: size, cols: widest };
    }
    if (enough === null && columns(size) >= fewestColumns) {
      enough = size;
    }
  }
  const fontSize = enough ?? smallestFont;
  return { fontSize, cols: Math.max(1, columns(fontSize)) };
}

const likely = likelySize();
const term = new Terminal({
  cols: likely.cols,
  rows: rows,
  // The program writes bare line breaks, as on Linux; a terminal's driver
  // adds the carriage return.
  convertEol: true,
  // The screen reader's rows come once the first prompt is drawn (see
  // settle).
  screenReaderMode: false,
  scrollback: 1000,
  // Steady until someone types (see wakeCursor).
  cursorBlink: false,
  fontFamily: fontFamily,
  fontSize: likely.fontSize,
});
const fit = new FitAddon();
term.loadAddon(fit);
term.open(box);
// Now that there is a terminal, the lines about it and its buttons
// (index.html keeps them hidden for a page whose scripts never ran).
byId("how").hidden = false;
byId("keys").hidden = false;
// The cursor blinks while the student types, and stands still, as visible,
// 10 s after the last key or tap: the terminal blinks it with an endless
// CSS animation, which asks the browser for every frame, 4 to 5% of a core
// for as long as a page is left open, against 0.5% still. Caught on its way
// down, before the page's reading of the keyboard keeps any event to
// itself.
/** @type {ReturnType<typeof setTimeout> | undefined} */
let blinkTimer;
function wakeCursor() {
  if (!over) {
    term.options.cursorBlink = true;
    clearTimeout(blinkTimer);
    blinkTimer = setTimeout(() => {
      term.options.cursorBlink = false;
    }, 10000);
  }
}
for (const type of ["keydown", "input", "pointerdown"]) {
  window.addEventListener(type, wakeCursor, true);
}
// The terminal's elements, there once it is open.
const element = /** @type {HTMLElement} */ (term.element);
const part = (selector) => /** @type {HTMLElement} */ (element.querySelector(selector));
// A scrollable box is a stop of its own for Tab in some browsers: Shift+Tab
// would land there, inside the terminal, instead of leaving it.
part(".xterm-viewport").tabIndex = -1;
// A view scrolled to the bottom of its box is at the terminal's bottom,
// where the rows the program writes keep it. The terminal takes every
// scroll of its box for the student's, the browser's own too: the clear
// shortens the box, the browser pulls the box's scroll up to fit, and that
// scroll arrives a frame later. A pasted line's echo or the program's
// answer in that frame has by then grown the rows past the box's old
// height, and the terminal would stay on the rows above them, the title
// even, the prompt out of sight below.
part(".xterm-viewport").addEventListener("scroll", (event) => {
  const viewport = /** @type {HTMLElement} */ (event.currentTarget);
  const buffer = term.buffer.active;
  const rowHeight = part(".xterm-screen").offsetHeight / term.rows;
  const below = viewport.scrollHeight - viewport.clientHeight - viewport.scrollTop;
  if (buffer.viewportY < buffer.baseY && below < rowHeight / 2) {
    term.scrollToBottom();
  }
});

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

// What a font gives, told without trying it on the terminal: each font
// tried makes the terminal measure itself again and lays out the whole
// page, a few milliseconds each, on the way to the first prompt. A cell is
// as wide as the terminal makes it, its row's width rounded to a whole
// pixel; the room the fit addon found is known from the columns the
// current font gives, to within a cell. Where that leaves the font on one
// side of both limits (80 and 44 columns), its columns are told; where
// not, or the engine has no metrics, null, and the font is tried.
function foretold(size, known) {
  if (!measure) {
    return null;
  }
  const cell = (fontSize) => Math.round(measure(fontSize) * term.cols) / term.cols;
  // The room itself, worked out as the fit addon does, where that agrees
  // with the columns it gave: in Firefox a room within a cell of 80
  // columns at 15 px left the font undecided, and trying it cost 7 ms.
  if (known.room !== null && Math.floor(known.room / cell(known.size)) === known.cols) {
    return Math.min(widest, Math.floor(known.room / cell(size)));
  }
  const roomAtLeast = known.cols * cell(known.size);
  const roomBelow = (known.cols + 1) * cell(known.size);
  const fewest = Math.floor(roomAtLeast / cell(size));
  const most = Math.ceil(roomBelow / cell(size)) - 1;
  const side = (cols) => (cols >= widest ? 2 : cols >= fewestColumns ? 1 : 0);
  return side(fewest) === side(most) ? Math.min(widest, fewest) : null;
}

// The room across that the fit addon finds for the columns: the box's
// width less the terminal's padding and its scrollbar (the terminal's
// fallback where that measures nothing), each as a whole pixel, as the
// addon reads them.
function roomAcross() {
  const padding = getComputedStyle(element);
  const viewport = part(".xterm-viewport");
  const area = /** @type {HTMLElement | null} */ (viewport.querySelector(".xterm-scroll-area"));
  const scrollbar = (area && viewport.offsetWidth - area.offsetWidth) || 15;
  return (
    parseInt(getComputedStyle(box).width) -
    parseInt(padding.paddingLeft) -
    parseInt(padding.paddingRight) -
    scrollbar
  );
}

function layout() {
  laidOutFor = box.clientWidth;
  // The current font's columns, as many as there is room for.
  const known = {
    size: term.options.fontSize,
    cols: fit.proposeDimensions()?.cols ?? widest,
    room: measure ? roomAcross() : null,
  };
  // One pass from the largest font down: the first that gives 80 columns,
  // else the first that gave 44, else the smallest.
  /** @type {number | null} */
  let chosen = null;
  /** @type {number | null} */
  let enough = null;
  for (let size = largestFont; size >= smallestFont && chosen === null; size--) {
    const cols =
      size === known.size
        ? Math.min(widest, known.cols)
        : (foretold(size, known) ?? fitColumns(size));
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
  const viewport = part(".xterm-viewport");
  const scrollbar = viewport.offsetWidth - viewport.clientWidth;
  const screen = part(".xterm-screen");
  element.style.width = screen.offsetWidth + scrollbar + "px";
  keepCursorInView();
}

// The line being typed stays in sight when a soft keyboard covers part of
// the page: the visual viewport is what is left of it.
function keepCursorInView() {
  const view = window.visualViewport;
  if (!view) {
    return;
  }
  const screen = part(".xterm-screen").getBoundingClientRect();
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
/** @type {number | null} */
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

const encoder = new TextEncoder();
// Once the program has ended, or Ctrl-C has stopped it, nothing it may
// still have sent reaches the screen.
let over = false;

// The line discipline and the reading of the keyboard (see
// line_discipline.js and page_input.js). What one piece of typing hands over goes to the program
// (see worker_host.js) in one message, however many lines a paste brings.
const textarea = /** @type {HTMLTextAreaElement} */ (term.textarea);
const input = createInput({
  echo(text) {
    term.write(text);
    keepCursorInView();
  },
  handOver(pieces) {
    program.postMessage({ input: pieces.map((p) => (p === null ? null : encoder.encode(p))) });
  },
  interrupt: () => stop(),
  setField(value) {
    textarea.value = value;
  },
  value: textarea.value,
});
term.onData((data) => input.data(data));
// The field's events reach the reader before the terminal, which sees
// only those the reader leaves to it: real keys. Blur does not bubble, but
// is seen on its way down.
for (const type of [
  "keydown",
  "keyup",
  "compositionstart",
  "compositionupdate",
  "compositionend",
  "beforeinput",
  "input",
  "blur",
]) {
  element.addEventListener(
    type,
    (event) => {
      if (event.target === textarea && input.event(event, textarea.value)) {
        event.stopPropagation();
      }
    },
    true,
  );
}

// Ctrl-C copies what is selected, as everywhere in a browser, and is the
// interrupt only with nothing selected. Shift+Tab leaves the terminal, the
// way a keyboard user gets out of it, since Tab itself is typed into it;
// once the program has ended, Tab leaves it too, for the button to start
// again.
term.attachCustomKeyEventHandler((event) => {
  if (event.type !== "keydown") {
    return true;
  }
  const plainCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
  if (plainCtrl && event.key.toLowerCase() === "c" && term.hasSelection()) {
    return false;
  }
  if (event.key === "Tab" && (event.shiftKey || over)) {
    return false;
  }
  return true;
});

// The buttons give a phone the keys it lacks. Each acts as its key, then
// hands the keyboard back to the terminal.
function button(id, key) {
  byId(id).addEventListener("click", () => {
    input.data(key);
    if (!over) {
      term.focus();
    }
  });
}
button("key-end", "\x04");
button("key-stop", "\x03");

const what = {
  0: "Program sudah selesai.",
  1: "Program berhenti karena masukan sudah habis sebelum perhitungan selesai.",
  130: "Program dihentikan (Ctrl+C).",
};

function finished(status) {
  over = true;
  input.end();
  // No cursor where nothing can be typed any more.
  term.write("\x1b[?25l");
  term.options.cursorBlink = false;
  term.options.disableStdin = true;
  byId("ended-what").textContent =
    what[status] || "Program berhenti dengan status keluar " + status + ".";
  // Nothing left to tap or type into.
  byId("how").hidden = true;
  byId("keys").hidden = true;
  byId("ended").hidden = false;
  byId("again").focus();
  window.quorvelantimo.status = status;
}

// As a terminal's driver does for the interrupt: ^C echoed, the line
// dropped, and the program ended where it stands, its worker with it,
// with the status a shell shows for a program that SIGINT ended.
function stop() {
  program.terminate();
  term.write("^C\r\n");
  finished(130);
}

byId("again").addEventListener("click", () => {
  window.location.reload();
});

// For the tests: the terminal, whether the page is ready (see settle),
// the status once the program has ended, and where the program runs.
window.quorvelantimo = {
  term: term,
  ready: false,
  status: null,
  get where() {
    return program.where;
  },
  // The in-page runner's counts, where the program runs in the page.
  get host() {
    return program.host;
  },
};

// What the program says: its writes, its end, and what the runtime would
// print.
function heard(event) {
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
}

// The program's first words at once, the program itself once they are
// drawn (see settle and page_program.js).
program.listen(heard);

// What the first prompt need not wait for, once it is drawn: the
// screen reader's rows, the layout's check of the font and columns, and
// the keyboard, each of which lays out the whole page, a few milliseconds
// that a minimal page with the same terminal does not spend on the way to
// the same prompt; and the program itself, and the offline copy, which
// asks for sw.js. A frame later, no one has typed yet.
function settle() {
  program.start();
  // So that a screen reader reads the dialogue as it is written.
  term.options.screenReaderMode = true;
  layout();
  if (!over) {
    term.focus();
  }
  offerOfflineCopy();
  window.quorvelantimo.ready = true;
}
if (document.hidden) {
  setTimeout(settle);
} else {
  requestAnimationFrame(() => setTimeout(settle));
}

// A new build is found by what its sw.js holds, not by its date: the
// browser's own check asks with the date it has, and a server answers 304
// to a new build whose files kept the old dates (a copy with cp -p, a
// zip). So sw.js is asked for past every cache at each load and
// registered under an address made of its digest, which for a new build
// is one the browser has never fetched. Offline the copy in place goes on
// serving.
async function registerOfflineCopy() {
  // The worker in place makes a new build's copy itself, where the
  // browser would leave the new worker waiting (src/sw.js.in).
  navigator.serviceWorker.controller?.postMessage("quorvelantimo: update?");
  let response;
  try {
    response = await fetch("sw.js", { cache: "no-store" });
  } catch {
    return;
  }
  // The worker's own answer when no server answers it (src/sw.js.in).
  if (response.status === 204) {
    return;
  }
  try {
    if (!response.ok) {
      throw new Error("sw.js: HTTP " + response.status);
    }
    const digest = await crypto.subtle.digest("SHA-256", await response.arrayBuffer());
    const hex = Array.from(new Uint8Array(digest).slice(0, 8), (byte) =>
      byte.toString(16).padStart(2, "0"),
    ).join("");
    await navigator.serviceWorker.register("sw.js?v=" + hex, { updateViaCache: "none" });
  } catch (error) {
    // The page works without it; it only cannot open offline.
    console.warn("quorvelantimo: no offline copy: " + /** @type {Error} */ (error).message);
  }
}

// The one-file edition (quorvelantimo.html) has no folder: no manifest,
// icons or offline copy to ask for.
const single = document.documentElement.dataset.edition === "single";

// Served from a web site, the page can be installed and then opens with
// no network. From the file system there is neither: a browser refuses a
// service worker and a manifest there.
function offerOfflineCopy() {
  if (
    window.isSecureContext &&
    location.protocol.startsWith("http") &&
    "serviceWorker" in navigator &&
    !single
  ) {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    registerOfflineCopy();
  }
}
