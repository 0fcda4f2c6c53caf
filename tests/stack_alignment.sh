#!/usr/bin/env bash
# The 32-bit Windows stack is only 4-byte aligned when a function is entered.
# A vector build of the loop may touch the stack with an instruction that
# needs an aligned operand (movaps, movdqa and the like, or a legacy SSE
# operation on memory) only if its own prologue has first aligned the stack
# pointer to the register's size (and $0xfffffff0 or $0xffffffe0,%esp).
# Read from the compiled object, for every function in it.
#   stack_alignment.sh OBJDUMP OBJECT
set -euo pipefail
"$1" -d --no-show-raw-insn -C "$2" | awk '
    function check() {
        if (name != "" && need > align) {
            printf "%s: %s on the stack, aligned to %d bytes only\n", name, what, align
            failed = 1
        }
    }
    /^[0-9a-f]+ <.*>:$/ {
        check()
        name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name)
        need = 0; align = 4
        if (name ~ /power_(sse2|sse41|avx2)\(/) builds++
        next
    }
    /and +\$0xffffffe0,%esp/ { align = 32 }
    /and +\$0xfffffff0,%esp/ { if (align < 16) align = 16 }
    /\(%e(s|b)p\)/ && /%(x|y)mm/ {
        op = $2
        # Unaligned moves, scalar and element moves, and VEX-encoded
        # operations other than the aligned moves take any address.
        if (op ~ /^v?(movup|movdqu|movd$|movq$|movs[sd]$|movlp|movhp|pinsr|pextr|insertps|extractps)/) next
        if (op ~ /^v/ && op !~ /^vmova|^vmovntdq/) next
        size = /%ymm/ ? 32 : 16
        if (size > need) { need = size; what = op }
    }
    END {
        check()
        if (builds != 3) {
            printf "expected the sse2, sse4.1 and avx2 builds in the object, found %d\n", builds
            failed = 1
        }
        exit failed
    }'
