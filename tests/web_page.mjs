// The web page in a real browser of one engine (Chromium, Firefox ESR or
// WebKitGTK), opened from the file system and served over http on
// 127.0.0.1, typed into as a person types, and its screen compared at each
// step with the same tests/terminal/*.screen files as the terminal test. In
// Chromium also as a phone (touch, a soft keyboard's kinds of input, the
// buttons); installed and updated, tests/web_update.mjs. No error,
// refused request or unhandled rejection may surface at any point, the
// program's end included.
//   node web_page.mjs ENGINE PAGE_DIR SCREENS_DIR [file|http]
// With the last argument, only the cases of that origin (the suite runs the
// two side by side); without it, both.
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import {
  basePrompt,
  exponentPrompt,
  question,
  resultLine,
  resultStart,
  title,
} from "./model_texts.mjs";
import { launch } from "./web_browsers.mjs";
import { decodePng, meanLuminance } from "./web_paint.mjs";
import {
  countTurns,
  fail,
  faults,
  leakedGlobals,
  onceMore,
  pause,
  promptShown,
  readScreen,
  serveFolder,
  settled,
  timeBetween,
  turnsFit,
  waitFor,
} from "./web_session.mjs";

const [engine, pageArg, screensArg, only] = process.argv.slice(2);
const pageDir = resolve(pageArg);
const screens = resolve(screensArg);
const pageFolder = pathToFileURL(pageDir).href + "/";

// What the page says at each end, by the program's status.
const endTexts = {
  0: "Program sudah selesai.",
  1: "Program berhenti karena masukan sudah habis sebelum perhitungan selesai.",
  130: "Program dihentikan (Ctrl+C).",
};

faults.engine = engine;
let cases = 0;

// Chromium's requests from file://: anything outside the folder is refused
// and counted.
function onlyTheFolder(request, session) {
  const url = request.url();
  // The module's WebAssembly is inside its JavaScript, as a data: URL.
  if (
    url.startsWith(pageFolder) ||
    url.startsWith("data:") ||
    url.startsWith("http://127.0.0.1:")
  ) {
    request.continue();
  } else {
    session.problems.push("a request outside the page's folder: " + url.slice(0, 200));
    request.abort();
  }
}

// A phone's narrow terminal wraps the long rows: the page is checked on the
// lines they are, as the terminal test reads them on a wide one.
function screen(session) {
  return readScreen(session, { joinWrapped: true });
}

async function state(session) {
  await settled(session);
  return session.eval(() => {
    const q = window.quorvelantimo;
    const buffer = q.term.buffer.active;
    const ended = document.getElementById("ended");
    return {
      x: buffer.cursorX,
      line: buffer
        .getLine(buffer.baseY + buffer.cursorY)
        .translateToString(true)
        .replace(/ +$/, ""),
      scrolled: buffer.baseY,
      status: q.status,
      endShown: !ended.hidden || getComputedStyle(ended).display !== "none",
      endText: document.getElementById("ended-what").textContent,
      buttonsShown: document.getElementById("keys").getClientRects().length > 0,
      howShown: document.getElementById("how").getClientRects().length > 0,
    };
  });
}

// Until the prompt is on the screen and the program waits. The end box
// must not show meanwhile.
async function waitPrompt(session, prompt) {
  if (await waitFor(async () => (await settled(session), promptShown(session, prompt)), 800, 25)) {
    if ((await state(session)).endShown) {
      fail(session.name + ": the end is shown while the program runs");
    }
    return;
  }
  fail(
    session.name +
      ": timed out waiting for the prompt '" +
      prompt +
      "'; the screen:\n" +
      (await screen(session)),
  );
  throw new Error("no prompt");
}

async function typeLine(session, text) {
  await session.type(text);
  await session.press("Enter");
}

// The screen against NAME.screen. The terminal test's screens after the end
// show the shell's prompt, "shell$", on a line of its own; here the page has
// no shell, so the cursor must stand at the start of a line of its own.
async function expectScreen(session, name) {
  let expected = readFileSync(resolve(screens, name + ".screen"), "utf8");
  const shell = expected.endsWith("shell$\n");
  if (shell) {
    expected = expected.slice(0, -"shell$\n".length);
  }
  const actual = await screen(session);
  if (actual !== expected) {
    fail(
      session.name +
        ": screen '" +
        name +
        "' differs. Expected:\n" +
        expected +
        "On the screen:\n" +
        actual,
    );
  }
  if (shell) {
    const now = await state(session);
    if (now.x !== 0 || now.line !== "") {
      fail(session.name + ": after the end, the cursor is not on a line of its own");
    }
  }
}

// The line that holds `start` on the screen, whole, or null.
async function screenLine(session, start) {
  return (await screen(session)).split("\n").find((row) => row.startsWith(start)) ?? null;
}

// The program has ended with `want`, the page says so in the words for it,
// and nothing typed after the end reaches the screen.
async function expectEnd(session, want) {
  let now = await state(session);
  for (let i = 0; i < 400 && now.status === null; i++) {
    await pause(25);
    now = await state(session);
  }
  if (now.status !== want) {
    fail(session.name + ": expected the program ended with status " + want + ", got " + now.status);
  }
  if (!now.endShown || now.endText !== endTexts[want]) {
    fail(
      session.name +
        ": at the end the page says '" +
        now.endText +
        "', not '" +
        endTexts[want] +
        "'",
    );
  }
  await expectEndSpoken(session, want);
  // The program's worker ends with it, not only what the page shows of it:
  // one left running would go on spending a phone's battery.
  let workers = session.workers();
  for (let i = 0; i < 400 && workers > 0; i++) {
    await pause(25);
    workers = session.workers();
  }
  if (workers > 0) {
    fail(session.name + ": the program's worker still runs after its end");
  }
  // The buttons for the program's keys are gone with it, whether the page's
  // script or its style failed to hide them.
  if (now.buttonsShown) {
    fail(session.name + ": the buttons for Ctrl+D and Ctrl+C are still shown after the end");
  }
  if (now.howShown) {
    fail(session.name + ": the line telling to tap the terminal is still shown after the end");
  }
  const before = await screen(session);
  await session.eval(() => window.quorvelantimo.term.focus());
  await session.type("7");
  await session.eval(() => window.quorvelantimo.term.input("8\r"));
  if ((await screen(session)) !== before) {
    fail(session.name + ": typing after the end still reaches the screen");
  }
  // Nothing can be typed any more, so no cursor is drawn, whether the
  // terminal has the focus or not; and the keyboard can leave it for the
  // button that starts again.
  if (await cursorDrawn(session)) {
    fail(session.name + ": the ended terminal, focused, still shows a cursor");
  }
  let presses = 0;
  let at = null;
  while (presses < 3 && at !== "again") {
    await session.press("Tab");
    presses += 1;
    at = await session.eval(() => document.activeElement && document.activeElement.id);
  }
  if (at !== "again") {
    fail(
      session.name +
        ": three Tabs from the ended terminal reach '" +
        at +
        "', not the button to start again",
    );
  }
  if (await cursorDrawn(session)) {
    fail(session.name + ": the ended terminal, without the focus, still shows a cursor");
  }
}

// What a screen reader hears at the end: the focus moved, of itself, to
// "Mulai lagi", once the end box around it was shown (a hidden one can't
// take it), and the button described by the end's reason.
async function expectEndSpoken(session, want) {
  const spoken = await session.eval(() => {
    const again = document.getElementById("again");
    const describedBy = (again.getAttribute("aria-describedby") || "").split(/\s+/);
    return {
      focused: document.activeElement === again,
      shownAtFocus: window.quorvelantimo.endShownAtFocus ?? null,
      description: describedBy
        .map((id) => document.getElementById(id)?.textContent ?? "")
        .join(" ")
        .trim(),
    };
  });
  if (!spoken.focused || spoken.shownAtFocus !== true) {
    fail(
      session.name +
        ": at the end the focus is on 'Mulai lagi': " +
        spoken.focused +
        ", the end box shown as it came: " +
        spoken.shownAtFocus,
    );
  }
  if (spoken.description !== endTexts[want]) {
    fail(
      session.name +
        ": 'Mulai lagi' is described as '" +
        spoken.description +
        "', not '" +
        endTexts[want] +
        "'",
    );
  }
  // Chromium's driver reads the accessibility tree itself: what a screen
  // reader is given for the focused button.
  if (session.engine === "chromium") {
    const node = await session.page.accessibility.snapshot({
      root: await session.page.$("#again"),
    });
    if (
      node?.role !== "button" ||
      node.name !== "Mulai lagi" ||
      node.description !== endTexts[want] ||
      node.focused !== true
    ) {
      fail(session.name + ": a screen reader is given " + JSON.stringify(node) + " at the end");
    }
    // The end's box is a status region, so that a screen reader says the
    // end's words as they come, wherever its focus was.
    const box = await session.page.accessibility.snapshot({
      root: await session.page.$("#ended"),
      interestingOnly: false,
    });
    if (box?.role !== "status") {
      fail(
        session.name + ": the end's box is a '" + box?.role + "' to a screen reader, not a status",
      );
    }
  }
}

// Whether the terminal draws a cursor: its renderer's cell for it, once the
// frames after the last change are drawn.
async function cursorDrawn(session) {
  await settled(session);
  return session.eval(
    () =>
      new Promise((done) => {
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const element = window.quorvelantimo.term.element;
            done(element.querySelector(".xterm-rows .xterm-cursor") !== null);
          }),
        );
      }),
  );
}

async function open(browser, origin, name, options = {}) {
  const session = await browser.open(origin + "index.html", {
    requests: onlyTheFolder,
    ...options,
  });
  session.name = name + " (" + (origin.startsWith("file:") ? "file" : "http") + ")";
  for (let i = 0; i < 400; i++) {
    if (await session.eval(() => window.quorvelantimo?.ready === true)) {
      break;
    }
    await pause(25);
  }
  // Whether the end box was shown when "Mulai lagi" took the focus.
  await session.eval(() => {
    const ended = document.getElementById("ended");
    document.getElementById("again").addEventListener("focus", () => {
      window.quorvelantimo.endShownAtFocus ??= !ended.hidden && ended.getClientRects().length > 0;
    });
  });
  cases += 1;
  return session;
}

async function close(session) {
  // A moment for anything late to surface.
  await pause(150);
  const late = await session.eval(() => window.__problems || []);
  for (const problem of [...session.problems, ...late]) {
    fail(session.name + ": " + problem);
  }
  await session.close();
}

// Every keyboard path of the dialogue, screen by screen.
async function dialogue(browser, origin) {
  const s = await open(browser, origin, "dialogue");
  await waitPrompt(s, basePrompt);
  // Backspace on an empty line leaves the prompt alone; a slip taken back
  // leaves only what is left.
  await s.press("Backspace");
  await s.press("Backspace");
  await s.type("4");
  await s.press("Backspace");
  await typeLine(s, "3");
  await waitPrompt(s, exponentPrompt);
  // The page's scripts and the program's, all run by now, keep their names
  // to themselves.
  const leaked = await leakedGlobals(s);
  if (leaked.length > 0) {
    fail(s.name + ": the page's window has globals of its scripts: " + leaked.join(", "));
  }
  await typeLine(s, "4");
  await waitPrompt(s, question);
  await expectScreen(s, "calculation");

  await typeLine(s, "x");
  await waitPrompt(s, question);
  await expectScreen(s, "rejected");

  // Ten more wrong answers: the screen scrolls, and a yes must empty the
  // scroll-back as well as the screen. Thirty lines with no key between
  // them are too many for a screen reader, which is told so in Indonesian.
  await typeLine(s, "xxxxxxxxxx");
  for (let i = 0; i < 400 && (await state(s)).scrolled === 0; i++) {
    await pause(25);
  }
  if ((await state(s)).scrolled === 0) {
    fail(
      s.name + ": ten rejections did not scroll the screen: the scroll-back's clear is not tested",
    );
  }
  await waitPrompt(s, question);
  const spoken = await s.eval(() => ({
    label: window.quorvelantimo.term.textarea.getAttribute("aria-label"),
    notice: document.querySelector(".live-region").textContent,
  }));
  if (spoken.label !== "Masukan untuk program" || /Terminal input/.test(spoken.label)) {
    fail(s.name + ": the terminal's input is announced as '" + spoken.label + "'");
  }
  if (/Too much output/.test(spoken.notice) || !/Keluaran terlalu banyak/.test(spoken.notice)) {
    fail(
      s.name +
        ": the screen reader's notice is not the Indonesian one: '" +
        spoken.notice.slice(-120) +
        "'",
    );
  }
  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await expectScreen(s, "cleared");
  const scrolled = (await state(s)).scrolled;
  if (scrolled !== 0) {
    fail(s.name + ": after a yes, " + scrolled + " lines are left in the scroll-back");
  }

  // A paste is typed: both numbers at once.
  await s.eval(() => window.quorvelantimo.term.paste("5 2"));
  await s.press("Enter");
  await waitPrompt(s, question);
  await expectScreen(s, "one_line");

  // A Tab is the blank between them, as on a terminal, and keeps the focus
  // in the terminal; Shift+Tab leaves it.
  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await s.type("5");
  await s.press("Tab");
  await typeLine(s, "2");
  await waitPrompt(s, question);
  await expectScreen(s, "one_line");
  const inTerminal = await s.eval(
    () => document.activeElement === window.quorvelantimo.term.textarea,
  );
  await s.chord("Shift", "Tab");
  const left = await s.eval(() => document.activeElement && document.activeElement.id);
  if (!inTerminal || left !== "key-stop") {
    fail(
      s.name +
        ": Tab keeps the focus: " +
        inTerminal +
        "; Shift+Tab moves it to '" +
        left +
        "', not to the button before the terminal",
    );
  }
  await s.eval(() => window.quorvelantimo.term.focus());

  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await typeLine(s, "abc");
  await waitPrompt(s, basePrompt);
  await expectScreen(s, "unreadable");

  await typeLine(s, "2");
  await waitPrompt(s, exponentPrompt);
  await typeLine(s, "3");
  await waitPrompt(s, question);
  await typeLine(s, "n");
  await expectEnd(s, 0);
  await close(s);
}

// The end of input, typed in the ways it comes.
async function endings(browser, origin) {
  // Ctrl-D on an empty line at the first prompt: the calculation is left
  // unfinished.
  const atBase = await open(browser, origin, "end_at_base");
  await waitPrompt(atBase, basePrompt);
  await atBase.chord("Control", "d");
  await expectEnd(atBase, 1);
  await expectScreen(atBase, "end_at_base");
  await close(atBase);

  // At the question: as good as a no.
  const atQuestion = await open(browser, origin, "end_at_question");
  await waitPrompt(atQuestion, basePrompt);
  await typeLine(atQuestion, "3 4");
  await waitPrompt(atQuestion, question);
  await atQuestion.chord("Control", "d");
  await expectEnd(atQuestion, 0);
  await expectScreen(atQuestion, "end_at_question");
  await close(atQuestion);

  // Digits, then Ctrl-D twice: the first hands the digits over without a
  // line break, the second is the end, which the program remembers.
  const afterDigits = await open(browser, origin, "end_after_digits");
  await waitPrompt(afterDigits, basePrompt);
  await afterDigits.type("3");
  await afterDigits.chord("Control", "d");
  await pause(200);
  await afterDigits.chord("Control", "d");
  await expectEnd(afterDigits, 1);
  await expectScreen(afterDigits, "end_after_digits");
  await close(afterDigits);
}

// What arrives in one piece: the line discipline must keep each part, in
// order, whole.
async function chunks(browser, origin) {
  const s = await open(browser, origin, "chunks");
  await waitPrompt(s, basePrompt);
  // Ctrl-D after digits waits for more: the 4 typed after it belongs to the
  // same number.
  await s.type("3");
  await s.chord("Control", "d");
  await typeLine(s, "4");
  await waitPrompt(s, exponentPrompt);
  // Two lines typed ahead in one piece: both are read, in order.
  await typeLine(s, "2");
  await waitPrompt(s, question);
  const first = await screenLine(s, resultStart);
  if (first !== resultLine(34, 2, 1156)) {
    fail(s.name + ": digits, Ctrl-D, digits did not make one number: '" + first + "'");
  }
  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await s.eval(() => window.quorvelantimo.term.input("2\r3\r"));
  await waitPrompt(s, question);
  const second = await screenLine(s, resultStart);
  if (second !== resultLine(2, 3, 8)) {
    fail(s.name + ": two lines typed ahead did not both arrive: '" + second + "'");
  }
  // A line of exactly the program's read size is a line, not the end.
  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await s.eval(() => window.quorvelantimo.term.input(" ".repeat(4092) + "3 4\r"));
  await waitPrompt(s, question);
  if ((await state(s)).status !== null) {
    fail(s.name + ": a line of 4,096 bytes was taken as the end of input");
  }
  // A longer line reaches the program a read at a time, every byte of it,
  // and the calculations after it still run: the whole of it at once would
  // overrun the program's buffer. Its first read ends between the 1 and
  // the 2 of 12. Pasted in the frame after the clear that "y" brings: the
  // browser pulls the shortened box's scroll up then, and the terminal
  // hears of it only a frame later, once the 52 rows of the line's echo
  // are there. The view must still end at the question.
  await s.eval((prompt) => {
    const term = window.quorvelantimo.term;
    const cleared = term.onWriteParsed(() => {
      const buffer = term.buffer.active;
      if (
        buffer.baseY === 0 &&
        buffer.getLine(buffer.cursorY).translateToString(true).startsWith(prompt)
      ) {
        cleared.dispose();
        requestAnimationFrame(() => term.input(" ".repeat(4095) + "12 3\r"));
      }
    });
  }, basePrompt);
  await typeLine(s, "y");
  await waitPrompt(s, question);
  const shown = (await screen(s)).trimEnd().split("\n");
  if (shown.at(-1) !== question.trimEnd()) {
    fail(
      s.name + ": after a line of 4,100 bytes the question is out of sight:\n" + shown.join("\n"),
    );
  }
  const long = shown.find((row) => row.startsWith(resultStart));
  if (long !== resultLine(12, 3, 1728)) {
    fail(s.name + ": a line of 4,100 bytes, 12 3 at its end, gave '" + long + "'");
  }
  // The student's own scroll, as a drag of the scrollbar makes it, stays
  // where it took the view: up at the title, and back at the bottom.
  const dragged = await s.eval(async () => {
    const term = window.quorvelantimo.term;
    const viewport = /** @type {HTMLElement} */ (term.element.querySelector(".xterm-viewport"));
    // A scroll reaches the terminal at the next frame, before its callbacks.
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    // First the box in step with the rows, its own scroll to them heard, as
    // the student sees it: a drag in the same frame is taken for that one.
    await frames();
    viewport.scrollTop = 0;
    await frames();
    const up = term.buffer.active.viewportY;
    viewport.scrollTop = viewport.scrollHeight;
    await frames();
    return { up, down: term.buffer.active.viewportY, bottom: term.buffer.active.baseY };
  });
  if (dragged.up !== 0 || dragged.down !== dragged.bottom) {
    fail(
      s.name + ": the scrollbar dragged up, then down, left the view at " + JSON.stringify(dragged),
    );
  }
  await typeLine(s, "y");
  await waitPrompt(s, basePrompt);
  await typeLine(s, "2 3");
  await waitPrompt(s, question);
  const afterLong = await screenLine(s, resultStart);
  if (afterLong !== resultLine(2, 3, 8)) {
    fail(s.name + ": the calculation after a line of 4,100 bytes gave '" + afterLong + "'");
  }
  await typeLine(s, "n");
  await expectEnd(s, 0);
  await close(s);

  // A paste that ends with Ctrl-D: the line first, then the end.
  const pasted = await open(browser, origin, "line_then_end");
  await waitPrompt(pasted, basePrompt);
  await pasted.eval(() => window.quorvelantimo.term.input("3 4\r\x04"));
  await expectEnd(pasted, 0);
  await expectScreen(pasted, "end_at_question");
  await close(pasted);

  // Typed ahead while the worst case runs, so that it waits in the queue:
  // three lines and the end, each kept, in order, the end last.
  const ahead = await open(browser, origin, "typed_ahead");
  await waitPrompt(ahead, basePrompt);
  await ahead.eval(() => {
    const term = window.quorvelantimo.term;
    term.onData((data) => {
      if (data === "\r" && !window.quorvelantimo.ahead) {
        window.quorvelantimo.ahead = true;
        setTimeout(() => term.input("y\r2\r3\r\x04"), 0);
      }
    });
  });
  await typeLine(ahead, "3 -2147483648");
  await expectEnd(ahead, 0);
  const last = await screenLine(ahead, resultStart);
  if (last !== resultLine(2, 3, 8) || !(await screen(ahead)).endsWith(question.trimEnd() + "\n")) {
    fail(ahead.name + ": what was typed ahead did not arrive whole and in order: '" + last + "'");
  }
  await close(ahead);
}

// The worst case leaves the page its turns, and Ctrl-C stops the program
// wherever it stands. Turns are counted, not timed: a timer of the page's
// runs between the Enter and the result line only if the calculation lets
// it.
async function interrupt(browser, origin) {
  const worst = await open(browser, origin, "worst_case");
  await waitPrompt(worst, basePrompt);
  // The first prompt is the first words the build wrote down, shown before
  // the page makes the program's worker: the worker comes a little later.
  if (worst.workers() !== null && !(await waitFor(() => worst.workers() > 0, 400, 25))) {
    fail(worst.name + ": the driver sees no worker for the program");
  }
  await countTurns(worst, resultStart);
  await typeLine(worst, "3 -2147483648");
  await waitPrompt(worst, question);
  const result = await screenLine(worst, resultStart);
  const turns = await worst.eval(() => window.quorvelantimo.turns);
  if (result !== resultLine(3, -2147483648, 1) || turns < 1) {
    fail(
      worst.name + ": the worst case gave '" + result + "' with " + turns + " turns for the page",
    );
  }
  // It ran as the block build, calls over blocks that the engine's
  // optimising tier takes up, with a turn of the worker's own every 20 ms
  // (src/power_web.cpp), several in a worst case that takes 50 ms even on
  // the fastest desktop. Where the driver sees into the worker, it counts
  // them against how long the calculation took: the whole worst case as one
  // call gives none, a turn after every block a hundred times too many.
  if (worst.engine === "chromium") {
    const [worker] = worst.page.workers();
    const blockTurns = await worker.evaluate(() => self.quorvelantimo.turns);
    const took = await worst.eval(() => window.quorvelantimo.calculation);
    console.log(
      worst.name +
        ": the worst case: " +
        blockTurns +
        " turns of the worker's in " +
        took.toFixed(0) +
        " ms",
    );
    if (!turnsFit(blockTurns, took)) {
      fail(
        worst.name +
          ": the worst case gave the worker " +
          blockTurns +
          " turns in " +
          took.toFixed(0) +
          " ms, not about one every 20 ms",
      );
    }
  }
  // At the question, with text selected, Ctrl-C copies it; with nothing
  // selected, it stops the program.
  await worst.eval(() => {
    window.quorvelantimo.copied = null;
    document.addEventListener("copy", (event) => {
      window.quorvelantimo.copied = event.clipboardData.getData("text/plain");
    });
    window.quorvelantimo.term.selectAll();
  });
  await worst.chord("Control", "c");
  await pause(100);
  const copied = await worst.eval(() => window.quorvelantimo.copied);
  if (copied === null || !copied.includes(title) || (await state(worst)).status !== null) {
    fail(
      worst.name +
        ": Ctrl-C over a selection copied '" +
        copied +
        "', status " +
        (await state(worst)).status,
    );
  }
  await worst.eval(() => window.quorvelantimo.term.clearSelection());
  await worst.chord("Control", "c");
  await expectEnd(worst, 130);
  const stopped = await state(worst);
  if (
    !(await screen(worst)).endsWith(question + "^C\n") ||
    stopped.x !== 0 ||
    stopped.line !== ""
  ) {
    fail(
      worst.name +
        ": Ctrl-C is not echoed as ^C on the question's line, with the cursor " +
        "on the next line",
    );
  }
  await close(worst);

  // During the worst case itself, at the page's first turn after the Enter:
  // the result never comes. After a calculation, so that the program runs
  // by then: the first prompt is shown before it is started, and Ctrl-C
  // then would stop it before it began.
  const during = await open(browser, origin, "interrupted");
  await waitPrompt(during, basePrompt);
  await typeLine(during, "2 3");
  await waitPrompt(during, question);
  await typeLine(during, "y");
  await waitPrompt(during, basePrompt);
  await during.eval(() => {
    const term = window.quorvelantimo.term;
    term.onData((data) => {
      if (data === "\r") {
        setTimeout(() => term.input("\x03"), 0);
      }
    });
  });
  await typeLine(during, "3 -2147483648");
  await expectEnd(during, 130);
  await pause(300);
  if ((await screenLine(during, resultStart)) !== null) {
    fail(during.name + ": the worst case went on after Ctrl-C");
  }
  await close(during);

  // Forty worst cases pasted are one long task of the worker's; Ctrl-C in
  // its middle leaves the browser idle, not only the page showing the end.
  // Chromium ends a worker that never gets back to its event loop two
  // seconds after terminate(), a core busy meanwhile. From 0.3 s after
  // Ctrl-C to 1.8 s, the browser's processes, read from /proc, may spend
  // a third of a core (an idle page spends a few hundredths), not the
  // most of one that the spinning worker takes even on a loaded machine,
  // nor that of a page laying itself out at every frame.
  const long = await open(browser, origin, "stopped_busy");
  await waitPrompt(long, basePrompt);
  // Once the first result is shown the program runs the rest, one long
  // task; a little later Ctrl-C finds it in the middle of them.
  await long.eval((start) => {
    const q = window.quorvelantimo;
    q.term.onWriteParsed(() => {
      const buffer = q.term.buffer.active;
      for (let y = 0; y < buffer.length && !q.firstResult; y++) {
        q.firstResult = buffer.getLine(y).translateToString(true).startsWith(start);
      }
    });
    q.term.input("3 -2147483648\ry\r".repeat(40));
  }, resultStart);
  if (!(await waitFor(() => long.eval(() => window.quorvelantimo.firstResult === true), 800, 25))) {
    fail(long.name + ": no result of forty pasted worst cases");
  }
  await pause(200);
  await long.chord("Control", "c");
  for (let i = 0; i < 400 && (await state(long)).status === null; i++) {
    await pause(25);
  }
  await pause(300);
  const before = browser.times();
  await pause(1500);
  const spent = timeBetween(before, browser.times());
  if (spent > 0.5) {
    fail(
      long.name +
        ": after Ctrl-C the browser still spent " +
        spent.toFixed(2) +
        " s of processor time in 1.5 s",
    );
  }
  await expectEnd(long, 130);
  await close(long);
}

// Worst cases pasted one after another wait for no input between them:
// each result is shown as it comes (the worker's writes go to the page at
// most a frame apart), not all of them at the end. Every result line the
// terminal has held, in order, each time it has parsed what it was given.
async function shownWhileRunning(browser, origin) {
  const s = await open(browser, origin, "shown_while_running");
  await waitPrompt(s, basePrompt);
  await s.eval((start) => {
    const q = window.quorvelantimo;
    q.results = [];
    q.term.onWriteParsed(() => {
      const buffer = q.term.buffer.active;
      for (let y = 0; y < buffer.length; y++) {
        const line = buffer.getLine(y).translateToString(true).trimEnd();
        if (line.startsWith(start) && q.results.at(-1) !== line) {
          q.results.push(line);
        }
      }
    });
  }, resultStart);
  const bases = [3, 5, 7];
  await s.eval(
    (text) => window.quorvelantimo.term.input(text),
    bases.map((base) => base + " -2147483648\r").join("y\r"),
  );
  await waitPrompt(s, question);
  // An odd base to the power 2^31 wraps to 1.
  const want = bases.map((base) => resultLine(base, -2147483648, 1));
  const seen = await s.eval(() => window.quorvelantimo.results);
  if (JSON.stringify(seen) !== JSON.stringify(want)) {
    fail(
      s.name +
        ": while three pasted worst cases ran, the page showed the results " +
        JSON.stringify(seen),
    );
  }
  await typeLine(s, "n");
  await expectEnd(s, 0);
  await close(s);
}

// A worker that never runs the program stands in for the page's: "refused"
// is a real worker, which, when the test calls window.refuseWorker(), says
// a word of the error and fails, as a module that cannot start does, so
// that the browser itself sends the page the error and, were it left
// uncancelled, would report it in the window as uncaught; "other words"
// says at once a first line that is not the program's.
function standInWorker(session, kind) {
  return session.page.evaluateOnNewDocument((kind) => {
    const Real = window.Worker;
    if (kind === "refused") {
      const failing =
        "onmessage = (event) => { if (event.data === 'refuse') { " +
        "postMessage({ error: 'cannot start' }); throw new Error('cannot start'); } };";
      window.Worker = class extends Real {
        constructor() {
          super(URL.createObjectURL(new Blob([failing], { type: "text/javascript" })));
          window.refuseWorker = () => Real.prototype.postMessage.call(this, "refuse");
        }
      };
      return;
    }
    /** @type {any} */ (window).Worker = class extends EventTarget {
      constructor() {
        super();
        setTimeout(() =>
          /** @type {any} */ (this).onmessage({
            data: { write: [new TextEncoder().encode("Program Lain\n")] },
          }),
        );
      }
      postMessage() {}
      terminate() {}
    };
  }, kind);
}

// Chromium may refuse the program's worker late: an error before the
// worker's first word, not at new Worker(). What was typed before it must
// reach the program, which then runs in the page, and the first prompt,
// shown before the worker was made, stays shown once; the error is the
// page's to handle, not one the window reports. The driver can't make
// Chromium's own refusal come late on purpose, so a worker that never starts
// stands in for it, failing when the test says, after a word of the error,
// as a module that cannot start says one before it fails. The line is typed
// as soon as the page has read its scripts, before it has made the worker.
async function lateRefusal(browser, origin) {
  const s = await open(browser, origin, "late_refusal", {
    prepare: async (session) => {
      await standInWorker(session, "refused");
      await session.page.evaluateOnNewDocument(() => {
        document.addEventListener("DOMContentLoaded", () => {
          window.typedBeforeWorker = !window.refuseWorker;
          window.quorvelantimo.term.input("3 4\r");
        });
      });
    },
  });
  const before = await s.eval(() => [window.typedBeforeWorker, window.quorvelantimo.where]);
  await s.eval(() => window.refuseWorker());
  await waitPrompt(s, question);
  const result = await screenLine(s, resultStart);
  const where = await s.eval(() => window.quorvelantimo.where);
  const titles = (await screen(s)).split("\n").filter((line) => line === title).length;
  const said = s.problems.splice(0);
  if (said.length !== 1 || !said[0].includes("cannot start")) {
    fail(s.name + ": the worker's word before its refusal not said once: " + JSON.stringify(said));
  }
  if (
    before[0] !== true ||
    before[1] !== "worker" ||
    where !== "page" ||
    result !== resultLine(3, 4, 81) ||
    titles !== 1
  ) {
    fail(
      s.name +
        ": typed before the worker's late refusal (before it was made: " +
        before[0] +
        "), '3 4' gave '" +
        result +
        "', the program in the " +
        before[1] +
        ", then in the " +
        where +
        ", the title shown " +
        titles +
        " times",
    );
  }
  await typeLine(s, "n");
  await expectEnd(s, 0);
  await close(s);
}

// Ctrl-C before the page has started the program: none starts, in a worker
// or in the page. Each row: the pieces typed as soon as the page has read
// its scripts, before it starts the program, and whether the program's
// code is sent for.
const stoppedEarly = [
  // Ctrl-C alone: the page's start, a frame later, finds it stopped, and
  // sends for nothing.
  [["\x03"], false],
  // A line, which starts the program at once and sends for its code, then
  // Ctrl-C before the code has come: the code, once there, starts nothing.
  [["3 4\r", "\x03"], true],
];

async function stoppedBeforeStart(browser, origin) {
  for (const [typed, sent] of stoppedEarly) {
    const s = await open(browser, origin, "stopped before the start " + JSON.stringify(typed), {
      prepare: (session) =>
        session.page.evaluateOnNewDocument((typed) => {
          const Real = window.Worker;
          window.workersMade = 0;
          window.Worker = class extends Real {
            constructor(
              /** @type {string | URL} */ url,
              /** @type {WorkerOptions | undefined} */ options,
            ) {
              super(url, options);
              window.workersMade += 1;
            }
          };
          // The program's code, once asked for, has come when its script has
          // loaded.
          document.addEventListener(
            "load",
            (event) => {
              if (/** @type {any} */ (event.target).src?.endsWith("/quorvelantimo.js")) {
                window.programCode = true;
              }
            },
            true,
          );
          // The end comes before the test's open() looks: whether the end
          // box was shown when "Mulai lagi" took the focus, noted as it does.
          document.addEventListener("DOMContentLoaded", () => {
            const ended = document.getElementById("ended");
            document.getElementById("again").addEventListener("focus", () => {
              window.quorvelantimo.endShownAtFocus ??=
                !ended.hidden && ended.getClientRects().length > 0;
            });
            for (const piece of typed) {
              window.quorvelantimo.term.input(piece);
            }
          });
        }, typed),
    });
    await expectEnd(s, 130);
    // The page has started the program, if ever, and its code has come, if
    // it was asked for.
    await waitFor(
      () =>
        s.eval(
          () =>
            window.quorvelantimo.ready &&
            (window.programCode || !document.querySelector("script[src='quorvelantimo.js']")),
        ),
      400,
      25,
    );
    const [made, asked] = await s.eval(() => [
      window.workersMade,
      document.querySelector("script[src='quorvelantimo.js']") !== null,
    ]);
    if (made !== 0 || s.workers() !== 0 || asked !== sent) {
      fail(
        s.name +
          ": stopped before the program started, the page made " +
          made +
          " worker(s), and sent for the program's code: " +
          asked,
      );
    }
    await close(s);
  }
}

// Ctrl-C with a modifier more over a selection is no copy, which is Ctrl+C
// alone: it is the interrupt, as a terminal's Ctrl+Alt+C is.
async function modifiedCopy(browser, origin) {
  const s = await open(browser, origin, "Ctrl+Alt+C over a selection");
  await waitPrompt(s, basePrompt);
  await s.eval(() => window.quorvelantimo.term.selectAll());
  await s.chord("Control+Alt", "c");
  await expectEnd(s, 130);
  await close(s);
}

// The worker's first words are those the page showed, and are not shown
// again; a worker that says something else is not the same program, and what
// differs is shown, and said as a fault, rather than hidden. A worker that
// differs from the first line's second word on stands in for one.
async function differentWords(browser, origin) {
  const s = await open(browser, origin, "different_words", {
    prepare: (session) => standInWorker(session, "other words"),
  });
  await waitFor(async () => (await screen(s)).includes("Lain"), 400, 25);
  const lines = (await screen(s)).split("\n");
  const said = s.problems.splice(0);
  const expected = [title, lines[1], basePrompt.trimEnd() + " Lain"];
  if (
    lines[0] !== expected[0] ||
    lines[2] !== expected[2] ||
    said.length !== 1 ||
    !/differ/.test(said[0])
  ) {
    fail(
      s.name +
        ": a worker whose first words differ: the screen " +
        JSON.stringify(lines) +
        ", the console " +
        JSON.stringify(said),
    );
  }
  await close(s);
}

// Where a worker runs the program, the page runs none of its own: the
// first prompt is the first words the build wrote down, and no WebAssembly
// instance is made in the page, from its opening to the program's second
// prompt.
async function noProgramInPage(browser, origin) {
  const s = await open(browser, origin, "no_program_in_page", {
    prepare: (session) =>
      session.page.evaluateOnNewDocument(() => {
        const Instance = WebAssembly.Instance;
        window.instancesMade = 0;
        /** @type {any} */ (WebAssembly).Instance = function (module, imports) {
          window.instancesMade += 1;
          return new Instance(module, imports);
        };
        WebAssembly.Instance.prototype = Instance.prototype;
      }),
  });
  await waitPrompt(s, basePrompt);
  await typeLine(s, "3");
  await waitPrompt(s, exponentPrompt);
  const [made, where] = await s.eval(() => [window.instancesMade, window.quorvelantimo.where]);
  if (made !== 0 || where !== "worker") {
    fail(
      s.name +
        ": the page made " +
        made +
        " WebAssembly instance(s) of its own, the " +
        "program in the " +
        where,
    );
  }
  await close(s);
}

// index.html without its folder (opened from inside the zip, or alone on a
// phone), whose scripts are not there, and the folder's with JavaScript
// off: neither shows the line about the terminal or its buttons, and each
// says what to open instead, the first once its few seconds have passed
// without a terminal, the second by its noscript text alone.
async function withoutScripts(browser, origin) {
  const alone = mkdtempSync(join(tmpdir(), "quorvelantimo-alone-"));
  try {
    copyFileSync(join(pageDir, "index.html"), join(alone, "index.html"));
    for (const [name, url, options] of [
      ["alone", pathToFileURL(alone).href + "/index.html", {}],
      [
        "no_javascript",
        origin + "index.html",
        { prepare: (session) => session.page.setJavaScriptEnabled(false) },
      ],
    ]) {
      // Its missing scripts' errors are the case, not a fault: not closed
      // through close(), which would count them.
      const s = await browser.open(url, options);
      cases += 1;
      const shown = () =>
        s.eval(() =>
          Object.fromEntries(
            ["how", "keys", "unready", "noscript-text"].map((id) => {
              const element =
                id === "noscript-text"
                  ? document.querySelector("noscript p")
                  : document.getElementById(id);
              return [
                id,
                !!element &&
                  element.getClientRects().length > 0 &&
                  getComputedStyle(element).visibility === "visible",
              ];
            }),
          ),
        );
      let now = await shown();
      const told = name === "alone" ? "unready" : "noscript-text";
      for (let i = 0; i < 200 && !now[told]; i++) {
        await pause(25);
        now = await shown();
      }
      if (!now[told] || now.how || now.keys || (name !== "alone" && now.unready)) {
        fail(name + ": what the page shows without its scripts: " + JSON.stringify(now));
      }
      await s.close();
    }
  } finally {
    rmSync(alone, { recursive: true, force: true });
  }
}

// The buttons act as their keys and hand the keyboard back to the
// terminal: after Ctrl+D by mouse, the next digit belongs to the same
// number, and the next Enter is the terminal's, not the button's again.
async function buttons(browser, origin) {
  const s = await open(browser, origin, "buttons");
  await waitPrompt(s, basePrompt);
  await s.type("3");
  await s.click("#key-end");
  await typeLine(s, "4");
  await waitPrompt(s, exponentPrompt);
  await typeLine(s, "2");
  await waitPrompt(s, question);
  const result = await screenLine(s, resultStart);
  if (result !== resultLine(34, 2, 1156)) {
    fail(s.name + ": digit, Ctrl+D by its button, digit did not make one number: '" + result + "'");
  }
  await s.click("#key-stop");
  await expectEnd(s, 130);
  await close(s);
}

// The width follows the window: 80 columns where they fit, fewer on a
// narrow one, with lines wrapped rather than cut, nothing to scroll
// sideways, the scrollbar beside the last column, and the cursor in view.
async function layoutAt(session, width, height, wantCols) {
  await session.resize(width, height);
  // The page lays itself out again at its next frame or two, later on a
  // busy machine: read until the window has its new width and two
  // readings agree, with the columns wanted where the width decides them,
  // or five seconds have passed.
  let last = null;
  for (let i = 0; i < 100; i++) {
    await pause(50);
    const now = await measure(session);
    const resized = now.width <= width && now.width > width - 100;
    if (
      resized &&
      JSON.stringify(now) === JSON.stringify(last) &&
      (wantCols === null || now.cols === wantCols)
    ) {
      return now;
    }
    last = now;
  }
  return last;
}

function measure(session) {
  return session.eval(() => {
    const term = window.quorvelantimo.term;
    const screenBox = term.element.querySelector(".xterm-screen").getBoundingClientRect();
    const viewport = term.element.querySelector(".xterm-viewport");
    const viewportBox = viewport.getBoundingClientRect();
    const rowHeight = screenBox.height / term.rows;
    const cursorBottom = screenBox.top + (term.buffer.active.cursorY + 1) * rowHeight;
    const view = window.visualViewport;
    return {
      width: window.innerWidth,
      cols: term.cols,
      rows: term.rows,
      font: term.options.fontSize,
      sideways: document.documentElement.scrollWidth > window.innerWidth,
      underScrollbar: screenBox.right > viewportBox.left + viewport.clientWidth + 0.5,
      cursorInView:
        cursorBottom <= view.offsetTop + view.height + 0.5 &&
        cursorBottom - rowHeight >= view.offsetTop - 0.5,
    };
  });
}

function checkLayout(session, at, got, wantCols) {
  const problems = [];
  if (wantCols !== null && got.cols !== wantCols) {
    problems.push(got.cols + " columns, not " + wantCols);
  }
  if (got.cols < 44 || got.font < 12 || got.rows !== 24) {
    problems.push(got.cols + " by " + got.rows + " at " + got.font + " px");
  }
  if (got.sideways) {
    problems.push("the page scrolls sideways");
  }
  if (got.underScrollbar) {
    problems.push("the scrollbar covers the last column");
  }
  if (!got.cursorInView) {
    problems.push("the cursor is out of view");
  }
  if (problems.length > 0) {
    fail(session.name + ": at " + at + ": " + problems.join("; "));
  }
}

// The strip beside the last column, between the terminal's screen and the
// right edge of its box, where its scrollbar stands where the browser gives
// scrollbars room: painted in the terminal's dark, not as a light strip of
// the browser's (the page's light scheme) beside the black.
async function checkStrip(session, at) {
  const boxes = await session.eval(() => {
    const term = window.quorvelantimo.term;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    };
    return {
      term: box(term.element),
      screen: box(term.element.querySelector(".xterm-screen")),
      width: window.innerWidth,
    };
  });
  const image = decodePng(await session.screenshot());
  // Clear of the rounded corners.
  const strip = {
    left: boxes.screen.right + 1,
    right: boxes.term.right - 1,
    top: boxes.term.top + 6,
    bottom: boxes.term.bottom - 6,
  };
  const light = meanLuminance(image, strip, image.width / boxes.width);
  if (light !== null && light > 128) {
    fail(
      session.name +
        ": at " +
        at +
        ": a light strip beside the terminal (luminance " +
        light.toFixed(0) +
        " of 255)",
    );
  }
}

async function resizing(browser, origin) {
  const s = await open(browser, origin, "resize");
  checkLayout(s, "1024 by 768", await layoutAt(s, 1024, 768, 80), 80);
  await waitPrompt(s, basePrompt);
  await checkStrip(s, "1024 by 768");
  await typeLine(s, "3");
  await waitPrompt(s, exponentPrompt);
  await typeLine(s, "4");
  await waitPrompt(s, question);
  // Narrowed as a phone held upright, then turned: the same lines, rewrapped.
  checkLayout(s, "360 by 640", await layoutAt(s, 360, 640, null), null);
  await expectScreen(s, "calculation");
  await checkStrip(s, "360 by 640");
  checkLayout(s, "820 by 360", await layoutAt(s, 820, 360, 80), 80);
  await expectScreen(s, "calculation");
  await typeLine(s, "n");
  await expectEnd(s, 0);
  await close(s);
}

// A phone's soft keyboard through DevTools, as Android's keyboards send
// their keys: keydown and keyup with keyCode 229 (key "Unidentified"), the
// text committed apart from them, a composition, and the keyboard's own
// commands for Backspace and Enter.
async function softKeyboard(page) {
  const cdp = await page.createCDPSession();
  const key = (type, commands = []) =>
    cdp.send("Input.dispatchKeyEvent", {
      type,
      key: "Unidentified",
      code: "",
      keyCode: 229,
      windowsVirtualKeyCode: 229,
      nativeVirtualKeyCode: 229,
      commands,
    });
  return {
    down: () => key("keyDown"),
    up: () => key("keyUp"),
    text: (text) => cdp.send("Input.insertText", { text }),
    // A key 229 whose keydown deletes or breaks the line, as Gboard's
    // Backspace and Enter do while it holds text.
    backspace: () => key("keyDown", ["deleteBackward"]),
    enter: () => key("keyDown", ["insertNewline"]),
    compose: (text, replace = {}) =>
      cdp.send("Input.imeSetComposition", {
        text,
        selectionStart: text.length,
        selectionEnd: text.length,
        ...replace,
      }),
  };
}

// Each kind of keyboard, and each order and delay its events come in, on a
// phone: a number typed so, then the rest of the calculation; the result
// line says what the program read.
/** @type {[string, string, (k: any) => any[]][]} */
const keyboards = [
  // Digits, each keydown, text and keyup at once.
  [
    "keydown, text, keyup at once",
    "34",
    (k) => [k.down, () => k.text("3"), k.up, k.down, () => k.text("4"), k.up],
  ],
  // The text 20 and 40 ms after its keydown.
  [
    "the text 20 ms after its keydown",
    "34",
    (k) => [k.down, 20, () => k.text("3"), k.up, k.down, 20, () => k.text("4"), k.up],
  ],
  [
    "the text 40 ms after its keydown",
    "34",
    (k) => [k.down, 40, () => k.text("3"), k.up, k.down, 40, () => k.text("4"), k.up],
  ],
  // The text right after the keyup, and 100 ms after it.
  [
    "keydown, keyup, then the text at once",
    "34",
    (k) => [k.down, k.up, () => k.text("3"), k.down, k.up, () => k.text("4")],
  ],
  [
    "the text 100 ms after its keyup",
    "34",
    (k) => [k.down, k.up, 100, () => k.text("3"), k.down, k.up, 100, () => k.text("4")],
  ],
  // 5, Backspace, 3, the Backspace a key 229 of its own, a little apart.
  [
    "5, Backspace, 3",
    "3",
    (k) => [
      k.down,
      30,
      () => k.text("5"),
      k.up,
      60,
      k.backspace,
      k.up,
      60,
      k.down,
      30,
      () => k.text("3"),
      k.up,
    ],
  ],
  // A word composed, its suggestions changing, then committed.
  [
    "a composition",
    "34",
    (k) => [
      k.down,
      () => k.compose("3"),
      k.up,
      30,
      k.down,
      () => k.compose("34"),
      k.up,
      30,
      () => k.text("34"),
    ],
  ],
  // Voice typing: no key at all, the words rewritten as they are heard.
  [
    "voice typing",
    "34",
    (k) => [
      () => k.compose("tiga"),
      50,
      () => k.compose("tiga puluh"),
      50,
      () => k.compose("34"),
      100,
      () => k.text("34"),
    ],
  ],
  // A suggestion tapped in place of what was typed: 33 becomes 34.
  [
    "an autocorrect replacement",
    "34",
    (k) => [
      k.down,
      () => k.text("3"),
      k.up,
      k.down,
      () => k.text("3"),
      k.up,
      30,
      () => k.compose("34", { replacementStart: 0, replacementEnd: 2 }),
      30,
      () => k.text("34"),
    ],
  ],
];

// A phone's screen, as Chromium's device mode shows it: touch, no mouse,
// three device pixels to a CSS pixel.
function asPhone(session, width, height) {
  return session.page.setViewport({
    width,
    height,
    isMobile: true,
    hasTouch: true,
    deviceScaleFactor: 3,
  });
}

async function phoneKeyboards(browser, origin) {
  for (const [name, number, steps] of keyboards) {
    const s = await open(browser, origin, "soft keyboard: " + name, {
      prepare: (session) => asPhone(session, 360, 740),
    });
    try {
      await waitPrompt(s, basePrompt);
      const k = await softKeyboard(s.page);
      for (const step of steps(k)) {
        await (typeof step === "number" ? pause(step) : step());
      }
      // Enter from the keyboard's command: an input event, no Enter key.
      await k.enter();
      await k.up();
      await waitPrompt(s, exponentPrompt);
      // And with no key event at all, as the keyboard commits a line break.
      await k.text("2");
      await k.text("\n");
      await waitPrompt(s, question);
      const result = await screenLine(s, resultStart);
      if (result !== resultLine(number, 2, Number(number) ** 2)) {
        fail(s.name + ": " + number + " typed, but the program read '" + result + "'");
      }
    } catch (error) {
      // A prompt that never came is said already; the next keyboard still runs.
      if (error.message !== "no prompt") {
        throw error;
      }
    }
    await close(s);
  }
}

// A phone: Chromium's mobile emulation, touch, and the ways a soft keyboard
// sends text, which are not key events.
async function phone(browser, origin) {
  const s = await open(browser, origin, "phone", {
    prepare: (session) => asPhone(session, 360, 740),
  });
  const page = s.page;
  await waitPrompt(s, basePrompt);
  checkLayout(s, "a 360 px phone", await measure(s), null);
  const rule = await s.eval(() => {
    const buffer = window.quorvelantimo.term.buffer.active;
    return {
      rule: buffer.getLine(1).translateToString(true),
      wrapped: buffer.getLine(2).isWrapped,
    };
  });
  if (rule.rule !== "=".repeat(44) || rule.wrapped) {
    fail(s.name + ": the 44-column rule does not fit on one row");
  }
  // A finger on the terminal gives it the keyboard.
  const box = await page.$eval("#terminal .xterm-screen", (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + 10 };
  });
  await s.eval(() => /** @type {HTMLElement} */ (document.activeElement).blur());
  await page.touchscreen.tap(box.x, box.y);
  if (!(await s.eval(() => document.activeElement === window.quorvelantimo.term.textarea))) {
    fail(s.name + ": a tap on the terminal does not give it the keyboard");
  }
  // Text committed with no key event (voice typing, a tapped suggestion),
  // a composition, and Backspace as deleteContentBackward.
  const k = await softKeyboard(page);
  await page.keyboard.sendCharacter("a");
  await k.backspace();
  await k.up();
  await page.keyboard.sendCharacter("b");
  await k.compose("c");
  await k.text("c");
  await pause(100);
  await page.keyboard.press("Enter");
  // The wrapped two-line message reads back whole.
  await waitPrompt(s, basePrompt);
  const message = readFileSync(resolve(screens, "unreadable.screen"), "utf8").replace("abc", "bc");
  const shown = await screen(s);
  if (shown !== message) {
    fail(
      s.name +
        ": the soft keyboard's text or the wrapped message differs. Expected:\n" +
        message +
        "On the screen:\n" +
        shown,
    );
  }
  // The buttons: a finger, a mouse and the keyboard each act as the key.
  await page.keyboard.sendCharacter("3");
  await page.keyboard.press("Enter");
  await waitPrompt(s, exponentPrompt);
  await page.keyboard.sendCharacter("2");
  await page.keyboard.press("Enter");
  await waitPrompt(s, question);
  const end = await page.$eval("#key-end", (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.touchscreen.tap(end.x, end.y);
  await expectEnd(s, 0);
  await close(s);

  const mouse = await open(browser, origin, "button_mouse");
  await waitPrompt(mouse, basePrompt);
  await mouse.click("#key-end");
  await expectEnd(mouse, 1);
  await expectScreen(mouse, "end_at_base");
  await close(mouse);

  const keys = await open(browser, origin, "button_keyboard");
  await waitPrompt(keys, basePrompt);
  await keys.chord("Shift", "Tab");
  await keys.press("Enter");
  await expectEnd(keys, 130);
  await close(keys);
}

// A phone of 420 px, where 80 columns don't fit: the largest font that
// keeps the title's 44, not the smallest. With the monospace font Debian's
// browsers draw (DejaVu Sans Mono, 0.6 em wide), 14 px and 46 columns; the
// phone above, of 360 px, gets 12 px at any of them.
async function widerPhone(browser, origin) {
  const s = await open(browser, origin, "a 420 px phone", {
    prepare: (session) => asPhone(session, 420, 800),
  });
  await waitPrompt(s, basePrompt);
  const got = await measure(s);
  checkLayout(s, "a 420 px phone", got, 46);
  if (got.font !== 14) {
    fail(s.name + ": " + got.cols + " columns at " + got.font + " px, not 46 at 14");
  }
  await close(s);
}

// Each case in a fresh session, once more if its driver failed.
const run = (test, ...args) => onceMore(test.name, () => test(...args));

const browser = await launch(engine);
// The page's folder over http, as a school's site serves it; a request for
// a file the folder lacks is a fault of the page.
let site = null;
try {
  site = await serveFolder({ dir: pageDir });
  const fromFiles = only !== "http";
  const served = only !== "file";
  const origins = [];
  if (fromFiles) {
    origins.push(pageFolder);
  }
  if (served) {
    origins.push(site.origin);
  }
  for (const origin of origins) {
    await run(dialogue, browser, origin);
    await run(endings, browser, origin);
    await run(chunks, browser, origin);
    await run(interrupt, browser, origin);
    await run(shownWhileRunning, browser, origin);
    await run(buttons, browser, origin);
  }
  if (served) {
    await run(resizing, browser, origins[origins.length - 1]);
    await run(modifiedCopy, browser, origins[origins.length - 1]);
  }
  if (engine === "chromium" && fromFiles) {
    await run(phoneKeyboards, browser, pageFolder);
    await run(phone, browser, pageFolder);
    await run(widerPhone, browser, pageFolder);
    await run(lateRefusal, browser, pageFolder);
    await run(stoppedBeforeStart, browser, pageFolder);
    await run(differentWords, browser, pageFolder);
    await run(noProgramInPage, browser, pageFolder);
    await run(withoutScripts, browser, pageFolder);
  }
} catch (error) {
  fail("the test stopped: " + error.stack);
} finally {
  await browser.close();
  await site?.stop();
}
for (const problem of site?.problems ?? []) {
  fail(problem);
}
console.log(engine + ": " + cases + " pages, " + faults.count + " failures");
process.exit(faults.count === 0 ? 0 : 1);
