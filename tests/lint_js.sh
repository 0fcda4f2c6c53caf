#!/bin/bash
# The JavaScript's checks, from the checkout's node_modules (npm ci, pinned by
# package-lock.json): ESLint (eslint.config.mjs), TypeScript's checker over
# the JSDoc types (tsconfig.json for the page's modules and the build's
# scripts, strict; tsconfig.tests.json for the tests and benchmarks), and
# Prettier (.prettierrc.json), over every JavaScript file of src/, cmake/,
# tests/ and bench/.
#   lint_js.sh NODE SOURCE eslint|types|prettier
# With --planted, each check is run instead on a copy of the checkout with a
# fault of its own planted, and must fail on it, naming it: a check that
# passes whatever it is given would otherwise pass for clean.
#   lint_js.sh NODE SOURCE --planted
set -u
node=$1
source=$2
what=$3

cd "$source" || exit 2
source=$PWD
scripts=(src/*.js src/sw.js.in cmake/*.mjs tests/*.mjs tests/*.js bench/*.mjs eslint.config.mjs)
files=("${scripts[@]}" src/*.d.ts tests/*.d.ts)

# One check in the tree $1; its output on stdout.
check() (
    cd "$1" || exit 2
    case $2 in
        eslint) "$node" node_modules/eslint/bin/eslint.js --max-warnings 0 "${scripts[@]}" ;;
        types) "$node" node_modules/typescript/bin/tsc -p tsconfig.json &&
               "$node" node_modules/typescript/bin/tsc -p tsconfig.tests.json ;;
        prettier) "$node" node_modules/prettier/bin/prettier.cjs --check "${files[@]}" ;;
    esac 2>&1
)

if [ "$what" != --planted ]; then
    check "$source" "$what"
    exit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Each row: the check, the file, the line as it is (less its indent), the
# line with the fault, and what the check's output must say.
while IFS='|' read -r tool file line planted expected; do
    [ -n "$tool" ] || continue
    copy=$work/$tool
    mkdir -p "$copy"
    (cd "$source" && cp --parents "${files[@]}" tsconfig.json tsconfig.tests.json .prettierrc.json \
        "$copy"/) || exit 2
    ln -s "$source/node_modules" "$copy/node_modules"
    # The first line that is $line, whatever its indent.
    "$node" -e '
        const fs = require("fs");
        const [file, line, planted] = process.argv.slice(1);
        const lines = fs.readFileSync(file, "utf8").split("\n");
        const at = lines.findIndex((l) => l.trim() === line);
        if (at < 0) {
          console.log(file + " has no line \"" + line + "\" to plant in");
          process.exit(2);
        }
        lines[at] = lines[at].replace(line, planted);
        fs.writeFileSync(file, lines.join("\n"));' "$copy/$file" "$line" "$planted" || exit 2
    output=$(check "$copy" "$tool")
    if [ $? -eq 0 ]; then
        echo "$tool passes with its planted fault in $file: $planted"
        status=1
    elif ! grep -qF -- "$expected" <<<"$output"; then
        echo "$tool fails with its planted fault in $file, but does not say '$expected':"
        echo "$output"
        status=1
    fi
done <<'ROWS'
eslint|src/page.js|keepCursorInView();|keepCursorInViw();|'keepCursorInViw' is not defined
types|src/page.js|const rows = 24;|const rows = "24";|is not assignable to
prettier|src/line_discipline.js|state.over = true;|state.over   = true;|src/line_discipline.js
ROWS
exit $status
