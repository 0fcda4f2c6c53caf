// What the page's modules find on the window rather than import: the
// program's function, which a script loaded once the first prompt is drawn
// (or the one file's block of its text) declares there (see
// src/page_program.js), and the page's face for the tests (src/page.js).
declare function quorvelantimoWorker(scope: object): void;

interface Window {
  quorvelantimo: {
    term: import("@xterm/xterm").Terminal;
    ready: boolean;
    status: number | null;
    readonly where: string;
    readonly host: unknown;
  };
}
