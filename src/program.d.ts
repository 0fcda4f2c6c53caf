// The program's module as emscripten writes it (the build's quorvelantimo.js,
// bundled in as ./program.js by cmake/web_bundle.mjs): made with the host's
// functions, which console_web.cpp and power_web.cpp call.
export interface ProgramOptions {
  hostRead(size: number, deliver: (bytes: Uint8Array) => void): void;
  hostWrite(bytes: Uint8Array): number;
  hostTurn(resume: () => void): void;
  hostTurnDue?: (since: number) => boolean;
  hostError(bytes: Uint8Array): void;
  onExit(status: number): void;
  print(text: string): void;
  printErr(text: string): void;
}
export default function createQuorvelantimo(options: ProgramOptions): unknown;
