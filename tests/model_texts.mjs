// The program's texts for the page's tests and benchmarks, read from the
// model (tests/model.py --texts), the one test-side copy of them.
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const model = fileURLToPath(new URL("model.py", import.meta.url));
const texts = JSON.parse(execFileSync("python3", ["-B", model, "--texts"], { encoding: "utf8" }));
// A text as a line of the screen: without the line breaks around it.
const line = (text) => text.replace(/^\n+|\n+$/g, "");

export const title = line(texts.title);
export const basePrompt = texts.base_prompt;
export const exponentPrompt = texts.exponent_prompt;
export const question = texts.question;
export const rejected = line(texts.rejected);
// The result line's start, the same for every result, and a whole one.
export const resultStart = line(texts.result).split("%d")[0];
export function resultLine(base, exponent, value) {
  return [base, exponent, value].reduce(
    (text, n) => text.replace("%d", String(n)),
    line(texts.result),
  );
}
