#!/usr/bin/env bash
# The calculation goes through the build of the loop that was chosen, not
# only names it: the program runs one calculation under qemu's user-mode
# emulation, which logs every instruction it translates, and the
# multiplications in that log must be the chosen build's own:
#   avx2    vpmulld on ymm registers, and no legacy pmulld
#   sse4.1  pmulld on xmm registers, and no vpmulld
#   sse2    no pmulld of any kind: GCC finds SSE2's 32-bit multiplication,
#           made of pmuludq and shuffles, no gain on scalar code, so this
#           build multiplies as the baseline does, and only the wider
#           builds' absence can be seen
#   neon    vmul.i32 (ARM)
#   default none of those
#   cpu.sh BUILD QEMU [QEMU OPTION ...] PROGRAM
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '3 1000\nn\n' >"$work/in"
program=${*: -1}
emulator=("${@:1:$#-1}")
"${emulator[@]}" -d in_asm -D "$work/log" "$program" <"$work/in" >/dev/null 2>"$work/err" || {
    echo "the program failed under ${emulator[*]}:" >&2
    cat "$work/err" >&2
    exit 1
}

# count REGEX: translated instructions whose mnemonic and operands match.
count() { grep -cE "^0x[0-9a-f]+: .*[[:space:]]$1" "$work/log" || true; }
avx2=$(count 'vpmulld[[:space:]]+.*%ymm')
vex=$(count 'vpmulld[[:space:]]')
sse41=$(count 'pmulld[[:space:]]+.*%xmm')
neon=$(count 'vmul\.i32[[:space:]]')

case "$build" in
avx2) ok=$((avx2 > 0 && sse41 == 0)) ;;
sse4.1) ok=$((sse41 > 0 && vex == 0)) ;;
sse2) ok=$((sse41 == 0 && vex == 0)) ;;
neon) ok=$((neon > 0)) ;;
default) ok=$((sse41 == 0 && vex == 0 && neon == 0)) ;;
*)
    echo "no signature known for the build '$build'" >&2
    exit 2
    ;;
esac
if [ "$ok" -ne 1 ]; then
    echo "the calculation did not run the $build build: translated vpmulld ymm $avx2," \
        "vpmulld $vex, pmulld xmm $sse41, vmul.i32 $neon" >&2
    exit 1
fi
