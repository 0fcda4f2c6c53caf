// Linked into the web build's unit test (--pre-js): under Node the runtime
// gives the program an environment of its own making, not the process's,
// so the one variable the test reads is handed over before main, as a
// native test's getenv() finds it.
Module["preRun"] = [
  () => {
    const name = "QUORVELANTIMO_EXPECTED_BUILD";
    if (typeof process === "object" && process.env[name] !== undefined) {
      ENV[name] = process.env[name];
    }
  },
];
