// The page served from a web site, as it lives on there, in a real browser
// of one engine, each case in a browser of its own, fresh, so that nothing
// an earlier page left behind can stand in for the offline copy:
//  - installed: once visited, it opens and calculates with the server gone;
//  - update: served as a school's site serves a release's zip, by a server
//    that sends each file's date as its Last-Modified, answers 304 to a
//    request that has it already and sends no Cache-Control (a browser then
//    takes the files it has as fresh for days without asking), a new build
//    put in place of the old one shows at the first or second reload,
//    whole, and then opens and calculates with the server gone; once with
//    the new build's files days newer than the old one's, once with the old
//    build's very dates (touch -r, as cp -p or a store with fixed dates
//    leaves them), whole or first half copied onto the server, which must
//    leave the old build whole; those two on a slow phone, with each load
//    1.5 s after the last one's prompt and, in Chromium, the page's thread
//    slowed six times (CDP's CPU throttling), where the new build shows by
//    the third load;
//  - two copies on one site, at two addresses, each a build of its own:
//    each still opens and calculates with the server gone, after the other.
//   node web_update.mjs ENGINE PAGE_DIR SCREENS_DIR CMAKE OFFLINE_COPY_ARGS...
// The last arguments are the build's own command that makes the folder's
// sw.js, less its -DPAGE_DIR, with which a changed build gets its own.
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  cpSync,
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { isDriverFailure, launch, watchConsole, watchProblems } from "./web_browsers.mjs";
import { basePrompt, exponentPrompt, question } from "./model_texts.mjs";
import { fail, faults, onceMore, pause, readScreen, serveFolder, waitFor } from "./web_session.mjs";

const [engine, pageArg, screensArg, cmake, ...offlineCopy] = process.argv.slice(2);
const pageDir = resolve(pageArg);
const screens = resolve(screensArg);

const day = 24 * 3600 * 1000;

faults.engine = engine;

// The screen's rows as the terminal shows them, as tests/terminal/*.screen
// hold them: this test's calculations are checked against those files.
function screen(session) {
  return readScreen(session);
}

// Until the screen's last row ends with `prompt`, or twenty seconds: false
// if it never did. A page whose scripts did not load has no terminal at all.
function waitPrompt(session, prompt) {
  return waitFor(
    async () => {
      const running = await session.eval(() => window.quorvelantimo?.ready === true);
      return running && (await screen(session)).endsWith(prompt.trimEnd() + "\n");
    },
    800,
    25,
  );
}

// A calculation typed in, its screen against the terminal test's.
async function calculates(session, when) {
  if (!(await waitPrompt(session, basePrompt))) {
    fail(
      session.name +
        ": " +
        when +
        ", no prompt; the page shows: " +
        (await session.eval(() => document.body?.innerText.slice(0, 300))),
    );
    return;
  }
  await session.type("3");
  await session.press("Enter");
  await waitPrompt(session, exponentPrompt);
  await session.type("4");
  await session.press("Enter");
  await waitPrompt(session, question);
  const expected = readFileSync(resolve(screens, "calculation.screen"), "utf8");
  const shown = await screen(session);
  if (shown !== expected) {
    fail(
      session.name +
        ": " +
        when +
        ", the calculation's screen differs. Expected:\n" +
        expected +
        "On the screen:\n" +
        shown,
    );
  }
}

// What the page reported is gathered before it goes; WebKitWebDriver's
// pages are watched again once loaded (puppeteer's are from their start).
// Reloaded, or another address opened in the same tab.
async function reload(session, url = null) {
  await problems(session);
  await (url === null ? session.reload() : session.goto(url));
  if (engine === "webkit") {
    await session.eval(watchProblems);
    await session.eval(watchConsole);
  }
}

async function problems(session) {
  const late = await session.eval(() => window.__problems || []);
  for (const problem of [...session.problems, ...late]) {
    fail(session.name + ": " + problem);
  }
  session.problems = [];
}

// Until the page's service worker is active, done with its earlier copies,
// or thirty seconds, which a loaded machine may take. Asked again and again
// rather than awaited in the page: WebDriver gives up on a script after
// thirty seconds.
async function installed(session) {
  if (
    await waitFor(
      () =>
        session.eval(() =>
          navigator.serviceWorker
            .getRegistration()
            .then((registration) => registration?.active?.state === "activated"),
        ),
      600,
      50,
    )
  ) {
    return true;
  }
  fail(session.name + ": no service worker is active thirty seconds after the page opened");
  return false;
}

// A browser of its own for one case, closed however the case ends.
async function inFreshBrowser(name, url, test) {
  const browser = await launch(engine);
  try {
    const session = await browser.open(url);
    session.name = name;
    await test(session);
    await pause(150);
    await problems(session);
    await session.close();
  } finally {
    await browser.close();
  }
}

// Visited once, the page opens with the server gone. Served with no dates,
// so that the browser's HTTP cache, which would take nothing as fresh,
// cannot stand in for the offline copy.
async function installedCase() {
  const site = await serveFolder({ dir: pageDir });
  try {
    await inFreshBrowser("installed", site.origin, async (s) => {
      await waitPrompt(s, basePrompt);
      if (!(await installed(s))) {
        return;
      }
      if (engine === "chromium") {
        const cdp = await s.page.createCDPSession();
        const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
        if (installabilityErrors.length > 0) {
          fail(s.name + ": not installable: " + JSON.stringify(installabilityErrors));
        }
      }
      await site.stop();
      await reload(s);
      await calculates(s, "reloaded with the server gone");
    });
  } finally {
    await site.stop();
  }
  for (const problem of site.problems) {
    fail("installed: " + problem);
  }
}

// A changed build of the folder `from`, in `to`: a visible text changed in
// the page and in its script, a byte more in the program, and its sw.js
// remade by the build's own command.
function changedBuild(from, to) {
  cpSync(from, to, { recursive: true });
  const index = join(to, "index.html");
  const page = readFileSync(index, "utf8");
  if (!page.includes("</h1>")) {
    throw new Error("the page has no <h1> to change");
  }
  writeFileSync(index, page.replace("</h1>", " (versi baru)</h1>"));
  writeFileSync(
    join(to, "page.js"),
    readFileSync(join(to, "page.js"), "utf8") +
      '\ndocument.getElementById("how").append(" (versi baru)");\n',
  );
  writeFileSync(
    join(to, "quorvelantimo.js"),
    readFileSync(join(to, "quorvelantimo.js"), "utf8") + "\n",
  );
  const made = spawnSync(cmake, ["-DPAGE_DIR=" + to, ...offlineCopy], { encoding: "utf8" });
  if (made.status !== 0) {
    throw new Error("the build's command for sw.js failed: " + made.stderr);
  }
}

// Every file of `dir` dated `date`.
function dateFiles(dir, date) {
  for (const name of readdirSync(dir)) {
    utimesSync(join(dir, name), date, date);
  }
}

// Every file of `to` given the date of its namesake in `from`: touch -r.
function sameDates(from, to) {
  for (const name of readdirSync(to)) {
    const { atime, mtime } = statSync(join(from, name));
    utimesSync(join(to, name), atime, mtime);
  }
}

// What the page shows of its build: the changed texts, from its HTML and
// from its script.
function build(session) {
  return session.eval(() => ({
    title: document.querySelector("h1")?.textContent ?? "",
    how: document.getElementById("how")?.textContent ?? "",
  }));
}

function isNew(shown) {
  return shown.title.endsWith("(versi baru)") && shown.how.endsWith("(versi baru)");
}

function isOld(shown) {
  return !shown.title.endsWith("(versi baru)") && !shown.how.endsWith("(versi baru)");
}

// The digest of every file of `dir`, and of each as the page is given it
// now (through its service worker, where one controls it).
function digests(dir) {
  const out = {};
  for (const name of readdirSync(dir).sort()) {
    out[name] = createHash("sha256")
      .update(readFileSync(join(dir, name)))
      .digest("hex");
  }
  return out;
}
function pageDigests(session, names) {
  return session.eval(
    (wanted) =>
      Promise.all(
        wanted.map(async (name) => {
          const bytes = await (await fetch(name)).arrayBuffer();
          const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
          return [name, Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("")];
        }),
      ).then(Object.fromEntries),
    names,
  );
}

// Whether the page is given `wanted`'s files, each (sw.js aside, which the
// page asks the server for).
async function givenWhole(session, wanted, which) {
  const names = Object.keys(wanted).filter((name) => name !== "sw.js");
  const given = await pageDigests(session, names);
  for (const name of names) {
    if (given[name] !== wanted[name]) {
      fail(session.name + ": the page is given another build's " + name + ", not " + which);
    }
  }
}

// Until the copies the page's origin keeps are none of `before`: a new
// worker has taken over and the old copy is gone. At most thirty seconds,
// as long as a student may leave between two loads.
async function cachesReplaced(session, before) {
  await waitFor(
    async () => {
      const now = await session.eval(() => caches.keys());
      return now.length > 0 && now.every((name) => !before.includes(name));
    },
    600,
    50,
  );
}

// On a slow phone, a student reloads 1.5 s after the prompt shows: too soon
// for Chromium to have run the new worker's registration, which it holds
// behind its own check of the worker in place (src/sw.js.in says why).
const quickReload = 1500;

// The new build's files days newer than the old one's (`dates` "newer"), or
// with the old one's very dates ("same"), where the server answers 304 to
// every file the browser has seen; with `half`, the new build first arrives
// half copied: sw.js and index.html new, the rest still the old build's.
// With `slow`, each load comes `quickReload` after the last one's prompt,
// the page's thread slowed six times where the engine can (Chromium), and
// the new build shows by the third load; without, a load may wait for the
// new copy to take over.
async function updateCase(dates, { half = false, slow = false } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), "quorvelantimo-update-"));
  const name =
    "update, " +
    dates +
    " dates" +
    (half ? ", half copied first" : "") +
    (slow ? ", slow phone" : "");
  try {
    const oldBuild = join(scratch, "old");
    const newBuild = join(scratch, "new");
    const halfBuild = join(scratch, "half");
    cpSync(pageDir, oldBuild, { recursive: true });
    changedBuild(oldBuild, newBuild);
    const old = digests(oldBuild);
    const wanted = digests(newBuild);
    if (wanted["sw.js"] === old["sw.js"]) {
      fail(name + ": the changed build's sw.js is the old one, byte for byte");
    }
    // The old release's files a month old; the new one's ten days, or the
    // same as the old.
    dateFiles(oldBuild, new Date(Date.now() - 30 * day));
    if (dates === "newer") {
      dateFiles(newBuild, new Date(Date.now() - 10 * day));
    } else {
      sameDates(oldBuild, newBuild);
    }
    if (half) {
      cpSync(oldBuild, halfBuild, { recursive: true, preserveTimestamps: true });
      for (const file of ["sw.js", "index.html"]) {
        copyFileSync(join(newBuild, file), join(halfBuild, file));
      }
      sameDates(oldBuild, halfBuild);
    }
    const site = await serveFolder({ dir: oldBuild, dates: true });
    try {
      await inFreshBrowser(name, site.origin, async (s) => {
        await waitPrompt(s, basePrompt);
        if (!(await installed(s))) {
          return;
        }
        await reload(s);
        await waitPrompt(s, basePrompt);
        if (!isOld(await build(s))) {
          fail(s.name + ": the old build shows the new one's texts");
        }
        const before = await s.eval(() => caches.keys());
        const cdp = slow && engine === "chromium" ? await s.page.createCDPSession() : null;
        await cdp?.send("Emulation.setCPUThrottlingRate", { rate: 6 });
        if (half) {
          // Two loads while the copy is half done: the old build, whole,
          // and its copy kept.
          site.dir = halfBuild;
          for (let load = 1; load <= 2; load++) {
            await pause(slow ? quickReload : 0);
            await reload(s);
            await waitPrompt(s, basePrompt);
            await pause(slow ? 0 : 500);
          }
          if (!isOld(await build(s))) {
            fail(s.name + ": a half-copied build shows its texts");
          }
          await givenWhole(s, old, "the old build's, while the new one is half copied");
          const now = await s.eval(() => caches.keys());
          if (!before.every((copy) => now.includes(copy))) {
            fail(s.name + ": the old build's copy is gone while the new one is half copied");
          }
        }
        site.dir = newBuild;
        let shown = null;
        const loads = slow ? 3 : 2;
        for (let load = 1; load <= loads; load++) {
          await pause(slow ? quickReload : 0);
          await reload(s);
          await waitPrompt(s, basePrompt);
          shown = await build(s);
          if (isNew(shown)) {
            console.log(engine + ": " + name + ": the new build shows at reload " + load);
            break;
          }
          if (!slow) {
            await cachesReplaced(s, before);
          }
        }
        await cdp?.send("Emulation.setCPUThrottlingRate", { rate: 1 });
        if (!isNew(shown)) {
          fail(
            s.name +
              ": reload " +
              loads +
              " after the update still shows '" +
              shown.title +
              "' / '" +
              shown.how +
              "'",
          );
          return;
        }
        await givenWhole(s, wanted, "the new build's");
        await cachesReplaced(s, before);
        const left = (await s.eval(() => caches.keys())).filter((copy) => before.includes(copy));
        if (left.length > 0) {
          fail(s.name + ": the old build's copy is still kept: " + left.join(", "));
        }
        await site.stop();
        await reload(s);
        await calculates(s, "reloaded with the server gone after the update");
        if (!isNew(await build(s))) {
          fail(s.name + ": offline, the page is the old build again");
        }
      });
    } finally {
      await site.stop();
    }
    for (const problem of site.problems) {
      fail(name + ": " + problem);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// Two copies of the page on one site, a build each at an address of its
// own (a teacher's old copy beside the new): each keeps its own offline
// copy, which the other's worker must leave alone.
async function twoCopiesCase() {
  const scratch = mkdtempSync(join(tmpdir(), "quorvelantimo-copies-"));
  try {
    mkdirSync(join(scratch, "site"));
    cpSync(pageDir, join(scratch, "site", "one"), { recursive: true });
    changedBuild(join(scratch, "site", "one"), join(scratch, "site", "two"));
    const site = await serveFolder({ dir: join(scratch, "site") });
    const one = site.origin + "one/";
    const two = site.origin + "two/";
    try {
      await inFreshBrowser("two copies", one, async (s) => {
        await waitPrompt(s, basePrompt);
        if (!(await installed(s))) {
          return;
        }
        await reload(s, two);
        await waitPrompt(s, basePrompt);
        if (!(await installed(s))) {
          return;
        }
        await site.stop();
        for (const [
          url,
          isBuild,
          which,
        ] of /** @type {[string, (b: any) => boolean, string][]} */ ([
          [one, isOld, "one/"],
          [two, isNew, "two/"],
        ])) {
          try {
            await reload(s, url);
          } catch (error) {
            // Chromium and Firefox refuse to open a page that nothing answers.
            if (isDriverFailure(error)) {
              throw error;
            }
            fail(
              s.name +
                ": " +
                which +
                " does not open with the server gone after both were " +
                "visited: " +
                error.message.split("\n")[0],
            );
            continue;
          }
          await calculates(s, which + " opened with the server gone after both were visited");
          if (!isBuild(await build(s))) {
            fail(s.name + ": offline, " + which + " shows the other copy's build");
          }
        }
      });
    } finally {
      await site.stop();
    }
    for (const problem of site.problems) {
      fail("two copies: " + problem);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// Each case in a fresh browser, once more if its driver failed.
const run = (test, ...args) => onceMore(test.name, () => test(...args));

try {
  await run(installedCase);
  await run(updateCase, "newer");
  await run(updateCase, "same", { half: true });
  await run(updateCase, "same", { slow: true });
  await run(updateCase, "same", { half: true, slow: true });
  await run(twoCopiesCase);
} catch (error) {
  fail("the test stopped: " + error.stack);
}
console.log(engine + ": " + faults.count + " failures");
process.exit(faults.count === 0 ? 0 : 1);
