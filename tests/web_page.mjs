// The web page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core. The page is opened from the file system with every
// request that is not for a file of its own folder refused, typed into as a
// person types (a Backspace, a paste, Ctrl-D), and its 80 by 24 screen
// compared at each step with the same tests/terminal/*.screen files as the
// terminal test. No error may surface in the page at any point, the
// program's end included.
//   node web_page.mjs PAGE_DIR SCREENS_DIR
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [pageDir, screens] = process.argv.slice(2).map((p) => resolve(p));
const pageUrl = pathToFileURL(resolve(pageDir, "index.html")).href;
const pageFolder = pathToFileURL(pageDir).href + "/";

const basePrompt = "Masukkan bilangan    : ";
const exponentPrompt = "Jumlah pangkat       : ";
const question = "Ingin coba lagi ? (Y/N) : ";

let failures = 0;
function fail(message) {
  console.error(message);
  failures += 1;
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  // Root in a container has no user namespace for the sandbox.
  args: ["--no-sandbox"],
});

// One page: the program from its start. Everything it asks for is listed,
// and whatever is not a file in its own folder is refused and counted.
async function open(name) {
  const page = await browser.newPage();
  const problems = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const url = request.url();
    // The module's WebAssembly is inside its JavaScript, as a data: URL.
    if (url.startsWith(pageFolder) || url.startsWith("data:")) {
      request.continue();
    } else {
      problems.push("a request outside the page's folder: " + url.slice(0, 200));
      request.abort();
    }
  });
  page.on("pageerror", (error) => problems.push("an error in the page: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") {
      problems.push("the console's " + message.type() + ": " + message.text().slice(0, 300));
    }
  });
  page.on("requestfailed", (request) => {
    if (request.url().startsWith(pageFolder)) {
      problems.push("a file of the page failed to load: " + request.url());
    }
  });
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.waitForFunction(() => window.quorvelantimo !== undefined);
  return { name, page, problems };
}

// The terminal parses what it is given a little later: everything written
// so far is on the screen once an empty write's callback has run.
async function settled(session) {
  await session.page.evaluate(() => new Promise((r) => window.quorvelantimo.term.write("", r)));
}

// The screen as the terminal test reads tmux's: each row without trailing
// blanks, the empty rows at the bottom left off.
async function screen(session) {
  await settled(session);
  return session.page.evaluate(() => {
    const buffer = window.quorvelantimo.term.buffer.active;
    const rows = [];
    for (let y = 0; y < window.quorvelantimo.term.rows; y++) {
      rows.push(buffer.getLine(buffer.viewportY + y).translateToString(true).replace(/ +$/, ""));
    }
    while (rows.length > 0 && rows[rows.length - 1] === "") {
      rows.pop();
    }
    return rows.join("\n") + "\n";
  });
}

async function state(session) {
  await settled(session);
  return session.page.evaluate(() => {
    const term = window.quorvelantimo.term;
    const buffer = term.buffer.active;
    return {
      x: buffer.cursorX,
      line: buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).replace(/ +$/, ""),
      scrolled: buffer.baseY,
      status: window.quorvelantimo.status,
    };
  });
}

// Until the cursor stands right after the prompt on its line: the prompt is
// on the screen and the program waits.
async function waitPrompt(session, prompt) {
  for (let i = 0; i < 400; i++) {
    const now = await state(session);
    if (now.x === prompt.length && now.line === prompt.trimEnd()) {
      return;
    }
    await new Promise((r) => setTimeout(r, 25));
  }
  fail(session.name + ": timed out waiting for the prompt '" + prompt + "'; the screen:\n" +
       (await screen(session)));
  throw new Error("no prompt");
}

async function typeLine(session, text) {
  await session.page.keyboard.type(text, { delay: 5 });
  await session.page.keyboard.press("Enter");
}

async function endOfInput(session) {
  await session.page.keyboard.down("Control");
  await session.page.keyboard.press("d");
  await session.page.keyboard.up("Control");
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
    fail(session.name + ": screen '" + name + "' differs. Expected:\n" + expected +
         "On the screen:\n" + actual);
  }
  if (shell) {
    const now = await state(session);
    if (now.x !== 0 || now.line !== "") {
      fail(session.name + ": after the end, the cursor is not on a line of its own");
    }
  }
}

async function expectEnd(session, want) {
  let now = await state(session);
  for (let i = 0; i < 200 && now.status === null; i++) {
    await new Promise((r) => setTimeout(r, 25));
    now = await state(session);
  }
  if (now.status !== want) {
    fail(session.name + ": expected the program ended with status " + want + ", got " +
         now.status);
  }
  const shown = await session.page.evaluate(() => ({
    hidden: document.getElementById("ended").hidden,
    text: document.getElementById("ended").innerText,
  }));
  if (shown.hidden || !/selesai|berhenti/.test(shown.text)) {
    fail(session.name + ": the page does not say that the program has ended");
  }
}

async function close(session) {
  // A moment for anything late to surface.
  await new Promise((r) => setTimeout(r, 100));
  for (const problem of session.problems) {
    fail(session.name + ": " + problem);
  }
  await session.page.close();
}

try {
  const dialogue = await open("dialogue");
  await waitPrompt(dialogue, basePrompt);
  // A slip, taken back: the screen shows only what is left.
  await dialogue.page.keyboard.type("4");
  await dialogue.page.keyboard.press("Backspace");
  await typeLine(dialogue, "3");
  await waitPrompt(dialogue, exponentPrompt);
  await typeLine(dialogue, "4");
  await waitPrompt(dialogue, question);
  await expectScreen(dialogue, "calculation");

  await typeLine(dialogue, "x");
  await waitPrompt(dialogue, question);
  await expectScreen(dialogue, "rejected");

  // Ten more wrong answers: the screen scrolls, and a yes must empty the
  // scroll-back as well as the screen.
  await typeLine(dialogue, "xxxxxxxxxx");
  for (let i = 0; i < 200 && (await state(dialogue)).scrolled === 0; i++) {
    await new Promise((r) => setTimeout(r, 25));
  }
  if ((await state(dialogue)).scrolled === 0) {
    fail("dialogue: ten rejections did not scroll the screen: the scroll-back's clear is not tested");
  }
  await waitPrompt(dialogue, question);
  await typeLine(dialogue, "y");
  await waitPrompt(dialogue, basePrompt);
  await expectScreen(dialogue, "cleared");
  const scrolled = (await state(dialogue)).scrolled;
  if (scrolled !== 0) {
    fail("dialogue: after a yes, " + scrolled + " lines are left in the scroll-back");
  }

  // A paste is typed: both numbers at once.
  await dialogue.page.evaluate(() => window.quorvelantimo.term.paste("5 2"));
  await dialogue.page.keyboard.press("Enter");
  await waitPrompt(dialogue, question);
  await expectScreen(dialogue, "one_line");

  await typeLine(dialogue, "y");
  await waitPrompt(dialogue, basePrompt);
  await typeLine(dialogue, "abc");
  await waitPrompt(dialogue, basePrompt);
  await expectScreen(dialogue, "unreadable");

  await typeLine(dialogue, "2");
  await waitPrompt(dialogue, exponentPrompt);
  await typeLine(dialogue, "3");
  await waitPrompt(dialogue, question);
  await typeLine(dialogue, "n");
  await expectEnd(dialogue, 0);
  await close(dialogue);

  // Ctrl-D on an empty line at the first prompt: the calculation is left
  // unfinished.
  const atBase = await open("end_at_base");
  await waitPrompt(atBase, basePrompt);
  await endOfInput(atBase);
  await expectEnd(atBase, 1);
  await expectScreen(atBase, "end_at_base");
  await close(atBase);

  // At the question: as good as a no.
  const atQuestion = await open("end_at_question");
  await waitPrompt(atQuestion, basePrompt);
  await typeLine(atQuestion, "3 4");
  await waitPrompt(atQuestion, question);
  await endOfInput(atQuestion);
  await expectEnd(atQuestion, 0);
  await expectScreen(atQuestion, "end_at_question");
  await close(atQuestion);

  // Digits, then Ctrl-D twice: the first hands the digits over without a
  // line break, the second is the end, which the program remembers.
  const afterDigits = await open("end_after_digits");
  await waitPrompt(afterDigits, basePrompt);
  await afterDigits.page.keyboard.type("3");
  await endOfInput(afterDigits);
  await new Promise((r) => setTimeout(r, 200));
  await endOfInput(afterDigits);
  await expectEnd(afterDigits, 1);
  await expectScreen(afterDigits, "end_after_digits");
  await close(afterDigits);
} catch (error) {
  fail("the test stopped: " + error.message);
} finally {
  await browser.close();
}
console.log(failures === 0 ? "1 passed, 0 failed" : "0 passed, 1 failed");
process.exit(failures === 0 ? 0 : 1);
