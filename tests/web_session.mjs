// What the browser tests and benchmarks do alike on a session from
// web_browsers.mjs: wait, let the terminal catch up, read its screen. Each
// caller keeps its own limits and its own idea of being ready; only the
// mechanics live here.
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { isDriverFailure } from "./web_browsers.mjs";

export function pause(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Asks `ready` up to `tries` times, `every` ms apart, until it is true:
// whether it ever was. Each caller's tries × every is its limit.
export async function waitFor(ready, tries, every) {
  for (let i = 0; i < tries; i++) {
    if (await ready()) {
      return true;
    }
    await pause(every);
  }
  return false;
}

// The terminal parses what it is given a little later: everything written
// so far is on the screen once an empty write's callback has run.
export function settled(session) {
  return session.eval(() => new Promise((r) => window.quorvelantimo.term.write("", r)));
}

// The screen as the terminal test reads tmux's and tests/terminal/*.screen
// hold it: each row without trailing blanks, the empty rows at the bottom
// left off. With `joinWrapped`, rows that a narrow terminal wrapped are
// joined again, so that a phone's screen reads as the same lines; without,
// the rows are as the terminal shows them.
export async function readScreen(session, { joinWrapped = false } = {}) {
  await settled(session);
  return session.eval((join) => {
    const term = window.quorvelantimo.term;
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < term.rows; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      const text = line.translateToString(true);
      if (join && line.isWrapped && rows.length > 0) {
        rows[rows.length - 1] += text;
      } else {
        rows.push(text);
      }
    }
    const trimmed = rows.map((row) => row.replace(/ +$/, ""));
    while (trimmed.length > 0 && trimmed[trimmed.length - 1] === "") {
      trimmed.pop();
    }
    return trimmed.join("\n") + "\n";
  }, joinWrapped);
}

// A test's faults: each said on the error output, after the engine's name
// once `faults.engine` is set, and counted; the test's status is whether
// there were any.
export const faults = { engine: null, count: 0 };
export function fail(message) {
  console.error((faults.engine === null ? "" : faults.engine + ": ") + message);
  faults.count += 1;
}

// A case whose driver failed before the case found any fault of the page
// runs once more, afresh, and says so: the driver's fault is not the
// page's. A fault of the page, or a second failure, stands.
export async function onceMore(name, test) {
  const before = faults.count;
  try {
    await test();
  } catch (error) {
    if (!isDriverFailure(error) || faults.count !== before) {
      throw error;
    }
    console.error(
      faults.engine +
        ": the driver failed in " +
        name +
        " (" +
        error.name +
        " " +
        error.message +
        "); the case once more",
    );
    await test();
  }
}

// Whether the program waits right after `prompt`: the cursor stands where
// the prompt ends, on a line that ends with it, wrapped or not on a narrow
// terminal, and the program has not ended. False before the page is
// ready: its terminal laid out, with the keyboard.
export function promptShown(session, prompt) {
  return session.eval((p) => {
    const q = window.quorvelantimo;
    if (q === undefined || !q.ready || q.status !== null) {
      return false;
    }
    const buffer = q.term.buffer.active;
    const column = p.length % q.term.cols;
    const line = buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true);
    return (
      buffer.cursorX === column &&
      line.replace(/ +$/, "").endsWith(p.trimEnd().slice(-column).trimEnd())
    );
  }, prompt);
}

// The names a page of the project may give its window: the tests' object
// (window.quorvelantimo), the program's worker function (a script loaded
// late, or the one file's block run in the page, can hand the page nothing
// else); the engine's own (Chromium's `chrome`); and the tests' own
// (web_browsers.mjs's __problems, a screenshot's __shooting). The page's
// modules and xterm.js are one function that leaves none of its names.
const pageGlobals = ["quorvelantimo", "quorvelantimoWorker", "chrome", "__problems", "__shooting"];

// The names the page's scripts have left on its window beyond those: a
// script's own functions and variables leaking out of it, among them one
// in place of a browser's own (a `stop()` of the page's as window.stop).
// Every name a script makes a global is an enumerable value of the
// window's own, where the browser's own values are its native functions.
export function leakedGlobals(session) {
  return session.eval(
    (allowed) =>
      Object.getOwnPropertyNames(window).filter((name) => {
        const property = Object.getOwnPropertyDescriptor(window, name);
        if (!property || !property.enumerable || !("value" in property) || allowed.includes(name)) {
          return false;
        }
        return (
          typeof property.value !== "function" ||
          !/\{\s*\[native code\]\s*\}$/.test(Function.prototype.toString.call(property.value))
        );
      }),
    pageGlobals,
  );
}

// The processor time the browser's processes spent between two readings of
// its times() (web_browsers.mjs), in seconds, thread or process alike.
export function timeBetween(before, after) {
  let spent = 0;
  for (const [key, seconds] of after) {
    spent += seconds - (before.get(key) ?? 0);
  }
  return spent;
}

// Whether a calculation that ran for `ms` gave about as many turns as one
// every 20 ms (src/power_web.cpp) gives: within a factor of four, as `ms`,
// read from the page, holds more than the calculation itself. Too few, and
// Ctrl-C waits; too many, and each costs the calculation its time.
export function turnsFit(turns, ms) {
  const expected = ms / 20;
  return turns >= Math.round(expected / 4) && turns <= expected * 4 + 1;
}

// The type a web server names for each kind of file the page's folder holds.
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};
export function contentType(extension) {
  return types[extension] || "application/octet-stream";
}

// Counts, in the page, the turns a timer of its own gets between the Enter
// that starts a calculation and its result line (row 4, where the worst
// case's result stands): a calculation that holds the page up leaves none.
// With `firstOnly`, only the first Enter's. `calculation` is how long that
// took, in ms, from the Enter to the first turn that saw the result.
export function countTurns(session, resultStart, { firstOnly = false } = {}) {
  return session.eval(
    (start, first) => {
      const q = window.quorvelantimo;
      q.turns = 0;
      q.calculation = null;
      q.term.onData((data) => {
        if (data === "\r" && (!first || (q.turns === 0 && q.calculation === null))) {
          const from = performance.now();
          const tick = () => {
            if (q.term.buffer.active.getLine(4).translateToString(true).startsWith(start)) {
              q.calculation = performance.now() - from;
              return;
            }
            q.turns += 1;
            setTimeout(tick, 0);
          };
          setTimeout(tick, 0);
        }
      });
    },
    resultStart,
    firstOnly,
  );
}

// ---- The test's web server for the page's folder ----

// A web server on 127.0.0.1 for a folder, as a school's site serves the
// page: `site.dir` may be replaced while it runs (a new build put in place
// of the old), and a path that ends in "/" is that folder's index.html.
// With `dates`, each file is sent with its own modification time as its
// Last-Modified, and a request whose If-Modified-Since is not older is
// answered 304, as common servers do (python3 -m http.server among them);
// without, with no date at all. Never a Cache-Control; `headers` go with
// every answer. A request for a file the folder lacks (a favicon a browser
// guesses at, say) is answered 404 and noted in `site.problems`: a fault of
// the page. Resolves to `site` with its `origin` ("http://127.0.0.1:PORT/")
// and `stop()`, which may be called more than once.
export function serveFolder({ dir, dates = false, headers = {} }) {
  const site = { dir, dates, headers, problems: [] };
  const server = createServer((request, response) => {
    let path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (path.endsWith("/")) {
      path += "index.html";
    }
    const file = normalize(join(site.dir, path));
    if (!file.startsWith(site.dir + "/") || !existsSync(file) || !statSync(file).isFile()) {
      site.problems.push("a request for what the folder lacks: " + path);
      response.writeHead(404, site.headers).end();
      return;
    }
    const answer = { "Content-Type": contentType(extname(file)), ...site.headers };
    if (site.dates) {
      // HTTP's dates are whole seconds.
      const modified = Math.floor(statSync(file).mtimeMs / 1000) * 1000;
      answer["Last-Modified"] = new Date(modified).toUTCString();
      if (Date.parse(request.headers["if-modified-since"] ?? "") >= modified) {
        response.writeHead(304, answer).end();
        return;
      }
    }
    response.writeHead(200, answer);
    response.end(readFileSync(file));
  });
  return new Promise((done) =>
    server.listen(0, "127.0.0.1", () =>
      done(
        Object.assign(site, {
          origin:
            "http://127.0.0.1:" +
            /** @type {import("node:net").AddressInfo} */ (server.address()).port +
            "/",
          stop: () =>
            /** @type {Promise<void>} */ (
              new Promise((stopped) => {
                if (!server.listening) {
                  stopped();
                  return;
                }
                server.closeAllConnections();
                server.close(() => stopped());
              })
            ),
        }),
      ),
    ),
  );
}
