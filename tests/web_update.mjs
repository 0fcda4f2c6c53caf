// The page served from a web site, as it lives on there, in a real browser
// of one engine, each case in a browser of its own, fresh, so that nothing
// an earlier page left behind can stand in for the offline copy:
//  - installed: once visited, it opens and calculates with the server gone;
//  - update: served as a school's site serves a release's zip, with
//    Last-Modified dates days old and no Cache-Control (a browser then takes
//    the files it has as fresh for days without asking), a new build put in
//    place of the old one shows at the first or second reload, whole, and
//    then opens and calculates with the server gone.
//   node web_update.mjs ENGINE PAGE_DIR SCREENS_DIR CMAKE OFFLINE_COPY_ARGS...
// The last arguments are the build's own command that makes the folder's
// sw.js, less its -DPAGE_DIR, with which the changed build gets its own.
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync,
         writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { isDriverFailure, launch, watchConsole, watchProblems } from "./web_browsers.mjs";
import { basePrompt, exponentPrompt, question } from "./model_texts.mjs";
import { contentType, pause, readScreen, waitFor } from "./web_session.mjs";

const [engine, pageArg, screensArg, cmake, ...offlineCopy] = process.argv.slice(2);
const pageDir = resolve(pageArg);
const screens = resolve(screensArg);

const day = 24 * 3600 * 1000;

let failures = 0;
function fail(message) {
  console.error(engine + ": " + message);
  failures += 1;
}

// A web server on 127.0.0.1 for one folder, which may be replaced while it
// runs. With `dated`, each file is sent with that Last-Modified date and a
// request whose If-Modified-Since is not older is answered 304, as common
// servers do; without, with no date at all. Never a Cache-Control. A request
// for a file the folder lacks is a fault of the page.
function serve(site) {
  const problems = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(site.dir, path === "/" ? "index.html" : path));
    if (!file.startsWith(site.dir + "/") || !existsSync(file) || !statSync(file).isFile()) {
      problems.push("a request for what the folder lacks: " + path);
      response.writeHead(404).end();
      return;
    }
    const headers = { "Content-Type": contentType(extname(file)) };
    if (site.dated) {
      headers["Last-Modified"] = site.dated.toUTCString();
      const since = Date.parse(request.headers["if-modified-since"] ?? "");
      if (since >= Math.floor(site.dated.getTime() / 1000) * 1000) {
        response.writeHead(304, headers).end();
        return;
      }
    }
    response.writeHead(200, headers);
    response.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(Object.assign(site, {
    problems,
    origin: "http://127.0.0.1:" + server.address().port + "/",
    stop: () => new Promise((stopped) => {
      server.closeAllConnections();
      server.close(stopped);
    }),
  }))));
}

// The screen's rows as the terminal shows them, as tests/terminal/*.screen
// hold them: this test's calculations are checked against those files.
function screen(session) {
  return readScreen(session);
}

// Until the screen's last row ends with `prompt`, or twenty seconds: false
// if it never did. A page whose scripts did not load has no terminal at all.
function waitPrompt(session, prompt) {
  return waitFor(async () => {
    const running = await session.eval(() => window.quorvelantimo?.term !== undefined);
    return running && (await screen(session)).endsWith(prompt.trimEnd() + "\n");
  }, 800, 25);
}

// A calculation typed in, its screen against the terminal test's.
async function calculates(session, when) {
  if (!(await waitPrompt(session, basePrompt))) {
    fail(session.name + ": " + when + ", no prompt; the page shows: " +
         (await session.eval(() => document.body?.innerText.slice(0, 300))));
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
    fail(session.name + ": " + when + ", the calculation's screen differs. Expected:\n" +
         expected + "On the screen:\n" + shown);
  }
}

// What the page reported is gathered before it goes; WebKitWebDriver's
// pages are watched again once reloaded (puppeteer's are from their start).
async function reload(session) {
  await problems(session);
  await session.reload();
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

// Until the page's service worker is active, or thirty seconds, which a
// loaded machine may take. Asked again and again rather than awaited in the
// page: WebDriver gives up on a script after thirty seconds.
async function installed(session) {
  if (await waitFor(() => session.eval(() => navigator.serviceWorker.getRegistration()
    .then((registration) => registration?.active != null)), 600, 50)) {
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
  const site = await serve({ dir: pageDir, dated: null });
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
  writeFileSync(join(to, "page.js"), readFileSync(join(to, "page.js"), "utf8") +
                '\ndocument.getElementById("how").append(" (versi baru)");\n');
  writeFileSync(join(to, "quorvelantimo.js"), readFileSync(join(to, "quorvelantimo.js"), "utf8") +
                "\n");
  const made = spawnSync(cmake, ["-DPAGE_DIR=" + to, ...offlineCopy], { encoding: "utf8" });
  if (made.status !== 0) {
    throw new Error("the build's command for sw.js failed: " + made.stderr);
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

// The digest of every file of `dir`, and of each as the page is given it
// now (through its service worker, where one controls it).
function digests(dir) {
  const out = {};
  for (const name of readdirSync(dir).sort()) {
    out[name] = createHash("sha256").update(readFileSync(join(dir, name))).digest("hex");
  }
  return out;
}
function pageDigests(session, names) {
  return session.eval((wanted) => Promise.all(wanted.map(async (name) => {
    const bytes = await (await fetch(name)).arrayBuffer();
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return [name, Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("")];
  })).then(Object.fromEntries), names);
}

// Until the copies the page's origin keeps are none of `before`: a new
// worker has taken over and the old copy is gone. At most thirty seconds,
// as long as a student may leave between two loads.
async function cachesReplaced(session, before) {
  await waitFor(async () => {
    const now = await session.eval(() => caches.keys());
    return now.length > 0 && now.every((name) => !before.includes(name));
  }, 600, 50);
}

async function updateCase() {
  const scratch = mkdtempSync(join(tmpdir(), "quorvelantimo-update-"));
  try {
    const oldBuild = join(scratch, "old");
    const newBuild = join(scratch, "new");
    cpSync(pageDir, oldBuild, { recursive: true });
    changedBuild(oldBuild, newBuild);
    const wanted = digests(newBuild);
    if (wanted["sw.js"] === digests(oldBuild)["sw.js"]) {
      fail("update: the changed build's sw.js is the old one, byte for byte");
    }
    // The old release's files a month old, the new one's ten days.
    const site = await serve({ dir: oldBuild, dated: new Date(Date.now() - 30 * day) });
    try {
      await inFreshBrowser("update", site.origin, async (s) => {
        await waitPrompt(s, basePrompt);
        if (!(await installed(s))) {
          return;
        }
        await reload(s);
        await waitPrompt(s, basePrompt);
        if (isNew(await build(s))) {
          fail(s.name + ": the old build shows the new one's texts");
        }
        const before = await s.eval(() => caches.keys());
        site.dir = newBuild;
        site.dated = new Date(Date.now() - 10 * day);
        let shown = null;
        for (let load = 1; load <= 2; load++) {
          await reload(s);
          await waitPrompt(s, basePrompt);
          shown = await build(s);
          if (isNew(shown)) {
            console.log(engine + ": the new build shows at reload " + load + " after the update");
            break;
          }
          await cachesReplaced(s, before);
        }
        if (!isNew(shown)) {
          fail(s.name + ": the second reload after the update still shows '" + shown.title +
               "' / '" + shown.how + "'");
          return;
        }
        const given = await pageDigests(s, Object.keys(wanted));
        for (const name of Object.keys(wanted)) {
          if (given[name] !== wanted[name]) {
            fail(s.name + ": the updated page is given another build's " + name);
          }
        }
        await cachesReplaced(s, before);
        const left = (await s.eval(() => caches.keys())).filter((name) => before.includes(name));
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
      fail("update: " + problem);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// A case whose driver failed before the case found any fault of the page
// runs once more, in a fresh browser, and says so.
async function run(test) {
  const before = failures;
  try {
    await test();
  } catch (error) {
    if (!isDriverFailure(error) || failures !== before) {
      throw error;
    }
    console.error(engine + ": the driver failed in " + test.name + " (" + error.name + " " +
                  error.message + "); the case once more");
    await test();
  }
}

try {
  await run(installedCase);
  await run(updateCase);
} catch (error) {
  fail("the test stopped: " + error.stack);
}
console.log(engine + ": " + failures + " failures");
process.exit(failures === 0 ? 0 : 1);
