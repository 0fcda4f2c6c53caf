// The one-file page, quorvelantimo.html, as a student gets it: copied alone
// into an empty folder and opened from the file system, served alone by a
// server that has nothing else, and served with an opaque origin, as mail
// and file viewers show a file (`Content-Security-Policy: sandbox
// allow-scripts`). In each, in one engine: a calculation, the worst case
// with turns left for the page, Ctrl-C during it, no request but for the
// file itself, and no error, refused request or policy violation. Served
// once more by a viewer whose policy forbids workers too (`worker-src
// 'none'`), where the program must run in the page itself, and where its
// turns are counted against the calculation's length and must end with
// Ctrl-C. Its tab's icon, written in as a data: URL, must be the whole of
// src/icon.svg.
//   node web_single.mjs ENGINE FILE [file|http|sandbox|refused]
// With the last argument, only that way of opening it; without it, all four.
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./web_browsers.mjs";
import { basePrompt, question, resultLine, resultStart } from "./model_texts.mjs";
import {
  countTurns,
  fail,
  faults,
  leakedGlobals,
  onceMore,
  pause,
  promptShown,
  settled,
  turnsFit,
  waitFor,
} from "./web_session.mjs";

const [engine, fileArg, only] = process.argv.slice(2);
const name = "quorvelantimo.html";
// 450 KB, as a phone shows a size.
const largest = 450 * 1000;

faults.engine = engine;
let cases = 0;

// The file alone in a folder of its own: nothing beside it to load.
const folder = mkdtempSync(join(tmpdir(), "quorvelantimo-single-"));
process.on("exit", () => rmSync(folder, { recursive: true, force: true }));
const file = join(folder, name);
copyFileSync(resolve(fileArg), file);
const size = statSync(file).size;
if (size > largest) {
  fail(name + " is " + size + " bytes, more than " + largest);
}
const bytes = readFileSync(file);

// The tab's icon as a browser reads its data: URL: whatever follows a "#"
// is a fragment, not the image, and the rest is percent-decoded. The page's
// policy of quotes: the file's double quotes are single ones in the URL.
const iconLink = /<link rel="icon" href="([^"]*)"/.exec(bytes.toString("utf8"));
const iconSource = readFileSync(new URL("../src/icon.svg", import.meta.url), "utf8")
  .trim()
  .replaceAll('"', "'");
const iconUrl = iconLink && new URL(iconLink[1]);
const icon = iconUrl && decodeURIComponent(iconUrl.pathname.replace(/^image\/svg\+xml,/, ""));
if (icon !== iconSource) {
  fail(
    name +
      "'s tab icon is " +
      (icon === null
        ? "missing"
        : icon.length +
          " characters of " +
          "src/icon.svg's " +
          iconSource.length +
          ", or not the same"),
  );
}

// A server that has the file and nothing else, and notes every request:
// the one for the file is the only one the page may make.
let requests = [];
function serve(headers) {
  const server = createServer((request, response) => {
    requests.push(request.url);
    if (request.url !== "/" + name) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8", ...headers });
    response.end(bytes);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// Chromium's own view of every request, whatever the origin: the file, and
// the program's worker made from the page's own blob.
function onlyTheFile(url) {
  return (request, session) => {
    const asked = request.url();
    if (asked === url || asked.startsWith("blob:")) {
      request.continue();
    } else {
      session.problems.push("a request for " + asked.slice(0, 200));
      request.abort();
    }
  };
}

// Every line the terminal holds, the rows scrolled away included, as a
// list: a result may have left the screen by the time it is looked for,
// which the screen alone (web_session.mjs's readScreen) would miss.
async function screenLines(session) {
  await settled(session);
  return session.eval(() => {
    const buffer = window.quorvelantimo.term.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; y++) {
      lines.push(buffer.getLine(y).translateToString(true).replace(/ +$/, ""));
    }
    return lines;
  });
}

// Until the program waits right after `prompt`; the end box is the page
// test's concern, not this one's.
async function waitPrompt(session, prompt) {
  if (await waitFor(() => promptShown(session, prompt), 800, 25)) {
    return;
  }
  throw new Error(
    session.name +
      ": no prompt '" +
      prompt +
      "'; the screen:\n" +
      (await screenLines(session).catch(() => [])).join("\n"),
  );
}

// The turns the program's host has given its calculations, where it runs
// in the page; null where it runs in a worker.
function hostTurns(session) {
  return session.eval(() => window.quorvelantimo.host?.turns ?? null);
}

async function waitStatus(session) {
  let status = null;
  await waitFor(
    async () => (status = await session.eval(() => window.quorvelantimo.status)) !== null,
    400,
    25,
  );
  return status;
}

async function check(browser, how, url, server) {
  requests = [];
  const session = await browser.open(url, { requests: onlyTheFile(url) });
  session.name = how;
  cases += 1;
  try {
    await waitPrompt(session, basePrompt);
    // The worst case leaves the page its turns wherever the program runs:
    // a timer of the page's runs between the Enter and the result line.
    await countTurns(session, resultStart, { firstOnly: true });
    await session.type("3 -2147483648");
    await session.press("Enter");
    await waitPrompt(session, question);
    const worst = (await screenLines(session)).find((line) => line.startsWith(resultStart));
    const turns = await session.eval(() => window.quorvelantimo.turns);
    if (worst !== resultLine(3, -2147483648, 1) || turns < 1) {
      fail(how + ": the worst case gave '" + worst + "' with " + turns + " turns for the page");
    }
    // Where the program runs in the page, the turns it took (one every 20
    // ms, src/power_web.cpp) against how long it ran: the time it spent
    // suspended, waiting for the page's frames, is not its own.
    const blockTurns = await hostTurns(session);
    const took = await session.eval(
      () => window.quorvelantimo.calculation - (window.quorvelantimo.host?.suspended ?? 0),
    );
    if (blockTurns !== null) {
      console.log(
        engine +
          ": " +
          how +
          ": the worst case: " +
          blockTurns +
          " turns in the page in " +
          took.toFixed(0) +
          " ms",
      );
    }
    if (blockTurns !== null && !turnsFit(blockTurns, took)) {
      fail(
        how +
          ": the worst case took " +
          blockTurns +
          " turns in the page in " +
          took.toFixed(0) +
          " ms, not about one every 20 ms",
      );
    }
    // A calculation, typed.
    await session.type("y");
    await session.press("Enter");
    await waitPrompt(session, basePrompt);
    await session.type("3 4");
    await session.press("Enter");
    await waitPrompt(session, question);
    const result = (await screenLines(session)).find((line) => line.startsWith(resultStart));
    if (result !== resultLine(3, 4, 81)) {
      fail(how + ": the calculation gave '" + result + "'");
    }
    // The file's scripts keep their names to themselves, the program's too
    // where it runs in the page.
    const leaked = await leakedGlobals(session);
    if (leaked.length > 0) {
      fail(how + ": the page's window has globals of its scripts: " + leaked.join(", "));
    }
    // Ctrl-C during the worst case, at the page's first turn once it runs:
    // the first after Enter where it runs in a worker, and where it runs in
    // the page, the first after one of its own, as the page may take its
    // first turn before the program has its line. The result never comes.
    await session.type("y");
    await session.press("Enter");
    await waitPrompt(session, basePrompt);
    await session.eval(() => {
      const q = window.quorvelantimo;
      q.term.onData((data) => {
        if (data === "\r") {
          const turned = q.host?.turns;
          const tick = () => {
            if (q.host && q.host.turns === turned && q.status === null) {
              setTimeout(tick, 0);
            } else {
              q.term.input("\x03");
              q.turnsAtStop = q.host?.turns ?? null;
            }
          };
          setTimeout(tick, 0);
        }
      });
    });
    await session.type("3 -2147483648");
    await session.press("Enter");
    const status = await waitStatus(session);
    const turnsAtStop = await session.eval(() => window.quorvelantimo.turnsAtStop ?? null);
    await pause(300);
    const after = (await screenLines(session)).filter((line) => line.startsWith(resultStart));
    if (status !== 130 || after.length > 0) {
      fail(
        how +
          ": Ctrl-C during the worst case gave status " +
          status +
          " and " +
          after.length +
          " result lines",
      );
    }
    // In the page, the calculation is not resumed after Ctrl-C: no turn
    // comes once it has ended, so that no script of it runs on.
    const turnsAfter = (await hostTurns(session)) - turnsAtStop;
    if (turnsAtStop !== null && turnsAfter !== 0) {
      fail(how + ": the calculation took " + turnsAfter + " more turns after Ctrl-C had ended it");
    }
    // In a worker wherever the engine allows one, and in the page where the
    // viewer forbids it.
    const where = await session.eval(() => window.quorvelantimo.where);
    console.log(engine + ": " + how + ": the program ran in the " + where);
    if ((how === "refused") !== (where === "page") && how !== "sandbox") {
      fail(how + ": the program ran in the " + where);
    }
    // A moment for anything late to surface. Where workers are forbidden,
    // the engine says so of the worker the page tried; that, and nothing
    // else, is expected.
    await pause(150);
    for (const problem of [
      ...session.problems,
      ...(await session.eval(() => window.__problems || [])),
    ]) {
      if (!(how === "refused" && /worker-src/.test(problem) && /blob/.test(problem))) {
        fail(how + ": " + problem);
      }
    }
    if (server && (requests.length !== 1 || requests[0] !== "/" + name)) {
      fail(how + ": the server was asked for " + JSON.stringify(requests) + ", not the file alone");
    }
  } finally {
    await session.close();
  }
}

// Each case in a fresh session, once more if its driver failed.
const run = (...args) => onceMore(args[1], () => check(...args));

const browser = await launch(engine);
const servers = [];
try {
  if (!only || only === "file") {
    await run(browser, "file", pathToFileURL(file).href, null);
  }
  for (const [how, headers] of [
    ["http", {}],
    ["sandbox", { "Content-Security-Policy": "sandbox allow-scripts" }],
    ["refused", { "Content-Security-Policy": "sandbox allow-scripts; worker-src 'none'" }],
  ]) {
    if (!only || only === how) {
      const server = await serve(headers);
      servers.push(server);
      await run(browser, how, "http://127.0.0.1:" + server.address().port + "/" + name, server);
    }
  }
} catch (error) {
  fail("the test stopped: " + error.stack);
} finally {
  await browser.close();
  for (const server of servers) {
    server.close();
  }
}
console.log(engine + ": " + cases + " pages, " + faults.count + " failures");
process.exit(faults.count === 0 ? 0 : 1);
