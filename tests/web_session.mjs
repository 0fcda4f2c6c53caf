// What the browser tests and benchmarks do alike on a session from
// web_browsers.mjs: wait, let the terminal catch up, read its screen. Each
// caller keeps its own limits and its own idea of being ready; only the
// mechanics live here.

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
