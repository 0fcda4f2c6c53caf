// The three browser engines behind one small interface, for the page test
// and the benchmark: Debian's Chromium and Firefox ESR driven by
// puppeteer-core (DevTools and WebDriver BiDi), and WebKitGTK, the engine of
// Safari, driven by selenium-webdriver through WebKitWebDriver. WebKitGTK
// has no headless mode and Firefox draws properly only on a display: each
// of those two browsers gets a virtual display of its own. A session is one
// fresh page.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import puppeteer from "puppeteer-core";
import { Builder, Key, error as seleniumError } from "selenium-webdriver";

// The suite's engines, written only here: tests/CMakeLists.txt,
// tests/release_test.sh and bench/run.sh read this line as it stands.
export const engines = ["chromium", "firefox", "webkit"];

// Ended by a signal (Ctrl-C, or a harness's SIGTERM), Node runs no "exit"
// handler, and the displays and drivers below would outlive the test: ended
// as an exit instead, with the signal's status.
for (const [signal, number] of /** @type {[NodeJS.Signals, number][]} */ ([
  ["SIGINT", 2],
  ["SIGTERM", 15],
])) {
  process.once(signal, () => process.exit(128 + number));
}

// Root in a container has no user namespace for Chromium's sandbox; users
// who are not root keep it.
const chromiumArgs = process.getuid?.() === 0 ? ["--no-sandbox"] : [];

// What each page reports of itself that a driver may not: errors, refused
// requests and rejections no one handled. Installed before the page's own
// scripts where the driver can, else right after the page has loaded.
export function watchProblems() {
  if (window.__problems) {
    return;
  }
  window.__problems = [];
  window.addEventListener("error", (event) =>
    window.__problems.push("an error in the page: " + event.message),
  );
  window.addEventListener("unhandledrejection", (event) =>
    window.__problems.push("an unhandled rejection: " + String(event.reason)),
  );
  document.addEventListener("securitypolicyviolation", (event) =>
    window.__problems.push(
      "a Content-Security-Policy violation: " +
        event.blockedURI +
        " (" +
        event.violatedDirective +
        ")",
    ),
  );
}

// WebKitGTK's own browser, in the library's folder of this architecture.
function findMiniBrowser() {
  for (const triplet of readdirSync("/usr/lib")) {
    const candidate = "/usr/lib/" + triplet + "/webkit2gtk-4.1/MiniBrowser";
    if (existsSync(candidate)) {
      return candidate;
    }
  }
  throw new Error("no MiniBrowser: install webkit2gtk-driver");
}

// The console's errors and warnings, kept where a driver can read them.
export function watchConsole() {
  for (const level of ["error", "warn"]) {
    const original = console[level];
    console[level] = (...args) => {
      window.__problems.push("the console's " + level + ": " + args.map(String).join(" "));
      original.apply(console, args);
    };
  }
}

// A virtual display (Xvfb) that picks its own free number and says which
// (-displayfd). xvfb-run's --auto-servernum picks by looking for lock files
// first: two started at once, as the suite starts them, can pick the same
// number, and one browser then meets the other's server and is refused
// ("cannot open display"), which WebKitWebDriver waits on for ever.
async function virtualDisplay() {
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] },
  );
  // Gone with this process, however it ends.
  process.on("exit", () => xvfb.kill());
  let said = "";
  xvfb.stderr.on("data", (data) => {
    said += data;
  });
  const number = await new Promise((resolve, reject) => {
    let out = "";
    xvfb.stdio[3].on("data", (data) => {
      out += data;
      if (out.includes("\n")) {
        resolve(out.trim());
      }
    });
    xvfb.on("error", reject);
    xvfb.on("exit", (code) =>
      reject(new Error("Xvfb ended (" + code + ") before it had a display: " + said.slice(-500))),
    );
  });
  return {
    env: { ...process.env, DISPLAY: ":" + number },
    close() {
      xvfb.kill();
    },
  };
}

// The processor time, in seconds, that each process under `root` (the
// browser, or the driver that starts WebKit's) has used so far, by process
// (pid and start time, so that a pid used again is another process). The
// browsers' renderers, content and web processes are its descendants; a
// process that has ended takes its time with it, and the difference of two
// readings counts only what the processes of the second spent.
const ticksPerSecond = 100; // USER_HZ, which Linux's /proc reports in
function processTimes(root) {
  const parents = new Map();
  const times = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) {
      continue;
    }
    let stat;
    try {
      stat = readFileSync("/proc/" + name + "/stat", "utf8");
    } catch {
      continue; // Gone meanwhile.
    }
    // The name, in parentheses, may hold blanks; the fields after it are
    // fixed: state, ppid, ... utime is the 14th field, stime the 15th,
    // starttime the 22nd.
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const pid = Number(name);
    parents.set(pid, Number(fields[1]));
    times.set(pid, {
      key: name + ":" + fields[19],
      seconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond,
    });
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === root) {
        return true;
      }
    }
    return false;
  };
  const result = new Map();
  for (const [pid, time] of times) {
    if (under(pid)) {
      result.set(time.key, time.seconds);
    }
  }
  return result;
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
      server.close(() => resolve(port));
    });
  });
}

// puppeteer's keys by the names the tests use.
const puppeteerKeys = { Enter: "Enter", Backspace: "Backspace", Tab: "Tab" };
const seleniumKeys = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB };

class PuppeteerSession {
  constructor(engine, page) {
    this.engine = engine;
    this.page = page;
    this.problems = [];
  }
  eval(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }
  async type(text) {
    await this.page.keyboard.type(text, { delay: 5 });
  }
  async press(key) {
    await this.page.keyboard.press(puppeteerKeys[key]);
  }
  // `modifiers`: "Control", "Shift", "Alt", or several joined by "+".
  async chord(modifiers, key) {
    const held = modifiers.split("+");
    for (const name of held) {
      await this.page.keyboard.down(name);
    }
    await this.page.keyboard.press(puppeteerKeys[key] || key);
    for (const name of held.reverse()) {
      await this.page.keyboard.up(name);
    }
  }
  async click(selector) {
    await this.page.click(selector);
  }
  async resize(width, height) {
    await this.page.setViewport({ width, height });
  }
  async reload() {
    await this.page.reload({ waitUntil: "load" });
  }
  async goto(url) {
    await this.page.goto(url, { waitUntil: "load" });
  }
  // What the page shows, as PNG.
  screenshot() {
    return this.page.screenshot();
  }
  // How many workers the page runs, where the driver can tell: Chromium's.
  workers() {
    return this.engine === "chromium" ? this.page.workers().length : null;
  }
  async close() {
    await this.page.close();
  }
}

// A WebDriver command that a loaded machine makes slow still answers within
// seconds (a script is given up by WebKitWebDriver itself after thirty). One
// that has not answered in two minutes never will: a hang of the driver or
// the browser, which ends the test with its name rather than waiting on it
// until the suite's limit.
const commandDeadline = 120000;

function answered(what, command) {
  let timer;
  const hung = new Promise((resolve, reject) => {
    timer = setTimeout(
      () =>
        reject(
          new Error(
            "WebKitWebDriver gave no answer to " + what + " in " + commandDeadline / 1000 + " s",
          ),
        ),
      commandDeadline,
    );
  });
  return Promise.race([command, hung]).finally(() => clearTimeout(timer));
}

class SeleniumSession {
  constructor(engine, driver) {
    this.engine = engine;
    this.driver = driver;
    this.problems = [];
  }
  // WebDriver waits for a promise that the script returns.
  eval(fn, ...args) {
    return answered(
      "a script",
      this.driver.executeScript("return (" + fn.toString() + ").apply(null, arguments);", ...args),
    );
  }
  async type(text) {
    for (const c of text) {
      await answered("a key", this.driver.actions().sendKeys(c).perform());
    }
  }
  async press(key) {
    await answered("the key " + key, this.driver.actions().sendKeys(seleniumKeys[key]).perform());
  }
  async chord(modifiers, key) {
    const held = modifiers
      .split("+")
      .map((name) => ({ Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT })[name]);
    let actions = this.driver.actions();
    for (const name of held) {
      actions = actions.keyDown(name);
    }
    actions = actions.sendKeys(seleniumKeys[key] || key);
    for (const name of held.reverse()) {
      actions = actions.keyUp(name);
    }
    await answered(modifiers + "+" + key, actions.perform());
  }
  async click(selector) {
    await answered(
      "a click",
      (async () => (await this.driver.findElement({ css: selector })).click())(),
    );
  }
  async resize(width, height) {
    await answered("a resize", this.driver.manage().window().setRect({ width, height }));
  }
  async reload() {
    await answered("a reload", this.driver.navigate().refresh());
  }
  async goto(url) {
    await answered("opening " + url, this.driver.get(url));
  }
  // WebKit takes the screenshot after the page's next rendering update.
  // An idle page has none to give, and on a loaded machine the one WebKit
  // asks for itself now and then never comes: the command then waits until
  // something in the page draws (minutes, or for ever). So the page asks for
  // a frame at every frame until the screenshot is taken, which changes
  // nothing it shows.
  async screenshot() {
    await this.eval(() => {
      window.__shooting = true;
      const frame = () => {
        if (window.__shooting) {
          requestAnimationFrame(frame);
        }
      };
      requestAnimationFrame(frame);
    });
    try {
      return Buffer.from(await answered("a screenshot", this.driver.takeScreenshot()), "base64");
    } finally {
      await this.eval(() => {
        window.__shooting = false;
      });
    }
  }
  workers() {
    return null;
  }
  async close() {
    // Each session is a browser of its own.
    await answered("closing the browser", this.driver.quit());
  }
}

// A browser starts within a few seconds even on a loaded machine.
const sessionDeadline = 60000;

// WebKitWebDriver on a display of its own, which the browsers it starts
// inherit. It leads a process group of its own, so that closing it ends
// those browsers too, even one that never answered.
//
// A virtual display has no GPU. WebKit's DMA-BUF renderer then draws through
// software GL and drops frames on a page doing nothing at all (waits of 35
// to 120 ms in four of six idle spans of 1.5 s), which would hide how the page
// itself keeps drawing. Its shared-memory renderer draws every frame of an
// idle page there; a machine with a GPU draws through the GPU either way.
async function webkitDriver() {
  const display = await virtualDisplay();
  const port = await freePort();
  const driverProcess = spawn(
    process.env.WEBKITWEBDRIVER || "WebKitWebDriver",
    ["--port=" + port],
    {
      stdio: "ignore",
      env: { ...display.env, WEBKIT_DISABLE_DMABUF_RENDERER: "1" },
      detached: true,
    },
  );
  const kill = () => {
    try {
      process.kill(-driverProcess.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
  };
  process.on("exit", kill);
  const server = "http://127.0.0.1:" + port;
  for (let i = 0; i < 100; i++) {
    try {
      await fetch(server + "/status");
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  return {
    pid: driverProcess.pid,
    // A session, or null where none came in time.
    async session(miniBrowser) {
      const building = new Builder()
        .usingServer(server)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
        })
        .build();
      let timer;
      const late = new Promise((resolve) => {
        timer = setTimeout(() => resolve(null), sessionDeadline);
      });
      const built = building.then((d) => new SeleniumSession("webkit", d));
      const session = await Promise.race([built, late]);
      clearTimeout(timer);
      if (!session) {
        // Abandoned, it fails once its driver is closed: not a fault.
        built.catch(() => {});
      }
      return session;
    },
    close() {
      kill();
      display.close();
    },
  };
}

// Whether `error` is WebKitWebDriver failing a command itself, rather than
// a check of the page: on a loaded machine it now and then answers a key
// press or a script with an error that gives no reason.
export function isDriverFailure(error) {
  return error instanceof seleniumError.WebDriverError;
}

// A browser of one engine, which opens sessions on URLs. `requests`, where
// given, sees every request the page makes (Chromium alone: the others are
// watched by the test's server and the page's own Content-Security-Policy).
export async function launch(engine) {
  if (engine === "chromium" || engine === "firefox") {
    // Headless, Firefox draws at half its rate or less, and computes slower
    // for it: on a display, it runs as a student's does.
    const display = engine === "firefox" ? await virtualDisplay() : null;
    // Scrollbars drawn as a desktop draws them, beside the content and
    // taking room, not hidden (puppeteer's headless default) nor laid over
    // it (GTK's overlay scrollbars): the page lays itself out around them.
    const browser = await puppeteer.launch(
      engine === "chromium"
        ? {
            executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
            headless: true,
            args: chromiumArgs,
            ignoreDefaultArgs: ["--hide-scrollbars"],
          }
        : {
            browser: "firefox",
            executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
            headless: false,
            env: display.env,
            extraPrefsFirefox: { "widget.gtk.overlay-scrollbars.enabled": false },
          },
    );
    return {
      engine,
      puppeteer: browser,
      // Its processes' processor times so far (see processTimes).
      times: () => processTimes(browser.process().pid),
      /** @param {string} url @param {{ requests?: Function, prepare?: Function }} [options] */
      async open(url, { requests, prepare } = {}) {
        const page = await browser.newPage();
        const session = new PuppeteerSession(engine, page);
        if (requests && engine === "chromium") {
          await page.setRequestInterception(true);
          page.on("request", (request) => requests(request, session));
        }
        page.on("pageerror", (/** @type {Error} */ error) =>
          session.problems.push("an error in the page: " + error.message),
        );
        page.on("console", (message) => {
          if (
            message.type() === "error" ||
            message.type() === "warn" ||
            /** @type {string} */ (message.type()) === "warning"
          ) {
            session.problems.push(
              "the console's " + message.type() + ": " + message.text().slice(0, 300),
            );
          }
        });
        await page.evaluateOnNewDocument(watchProblems);
        if (prepare) {
          await prepare(session);
        }
        await page.goto(url, { waitUntil: "load" });
        return session;
      },
      async close() {
        await browser.close();
        display?.close();
      },
    };
  }
  if (engine === "webkit") {
    const miniBrowser = process.env.MINIBROWSER || findMiniBrowser();
    let driver = await webkitDriver();
    return {
      engine,
      times: () => processTimes(driver.pid),
      // Each session a browser of its own, in automation mode, which keeps
      // nothing: no page finds what an earlier one left behind.
      /** @param {string} url @param {{ prepare?: Function }} [options] */
      async open(url, { prepare } = {}) {
        let session = null;
        for (let attempt = 1; !session; attempt++) {
          session = await driver.session(miniBrowser);
          if (!session) {
            // On a loaded machine, WebKitWebDriver now and then starts a
            // browser that never answers, and waits on it for ever. That is
            // the harness, not the page: a fresh driver on a fresh display,
            // said aloud, and not more than twice.
            driver.close();
            if (attempt === 3) {
              throw new Error("WebKitWebDriver made no session in three attempts");
            }
            console.error(
              "webkit: no session after " +
                sessionDeadline / 1000 +
                " s; a fresh WebKitWebDriver (attempt " +
                (attempt + 1) +
                " of 3)",
            );
            driver = await webkitDriver();
          }
        }
        if (prepare) {
          await prepare(session);
        }
        await session.goto(url);
        // WebKitWebDriver passes on nothing of the console: what the page's
        // scripts say there is kept by the page itself.
        await session.eval(watchProblems);
        await session.eval(watchConsole);
        return session;
      },
      async close() {
        driver.close();
      },
    };
  }
  throw new Error("unknown engine " + engine);
}
