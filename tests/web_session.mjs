// What the browser tests and benchmarks do alike on a session from
// web_browsers.mjs: wait, let the terminal catch up, read its screen. Each
// caller keeps its own limits and its own idea of being ready; only the
// mechanics live here.
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";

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

// The type a web server names for each kind of file the page's folder holds.
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".svg": "image/svg+xml", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };
export function contentType(extension) {
  return types[extension] || "application/octet-stream";
}

// Counts, in the page, the turns a timer of its own gets between the Enter
// that starts a calculation and its result line (row 4, where the worst
// case's result stands): a calculation that holds the page up leaves none.
// With `firstOnly`, only the first Enter's.
export function countTurns(session, resultStart, { firstOnly = false } = {}) {
  return session.eval((start, first) => {
    const q = window.quorvelantimo;
    q.turns = 0;
    q.term.onData((data) => {
      if (data === "\r" && (!first || q.turns === 0)) {
        const tick = () => {
          if (q.term.buffer.active.getLine(4).translateToString(true).startsWith(start)) {
            return;
          }
          q.turns += 1;
          setTimeout(tick, 0);
        };
        setTimeout(tick, 0);
      }
    });
  }, resultStart, firstOnly);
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
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(Object.assign(site, {
    origin: "http://127.0.0.1:" + server.address().port + "/",
    stop: () => new Promise((stopped) => {
      if (!server.listening) {
        stopped();
        return;
      }
      server.closeAllConnections();
      server.close(() => stopped());
    }),
  }))));
}
