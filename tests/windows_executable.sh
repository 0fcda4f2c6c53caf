#!/usr/bin/env bash
# What the Windows executable is, read from the file: a 32-bit x86 console
# program with ASLR and DEP, stripped, that imports only Windows' own DLLs
# and carries a manifest asking for the rights of whoever starts it.
#   windows_executable.sh OBJDUMP EXE
set -euo pipefail
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe")
failed=0
expect() {
    if ! grep -qE "$1" <<<"$headers"; then
        echo "missing: $2" >&2
        failed=1
    fi
}
expect 'file format pei-i386' 'PE for Intel 80386'
expect '^Magic[[:space:]]+010b' 'PE32 optional header'
expect '^Subsystem[[:space:]]+00000003' 'console subsystem (Windows CUI)'
# ASLR and DEP: loaded at a random address, its data never executed.
expect '^[[:space:]]+DYNAMIC_BASE' 'dynamic base (ASLR)'
expect '^[[:space:]]+NX_COMPAT' 'NX compatibility (DEP)'
# Type 24 (RT_MANIFEST), with the id 1 entry right under it.
expect 'Entry: ID: 0x000018' 'a manifest resource'
manifest_ids=$(grep -A2 'Entry: ID: 0x000018' <<<"$headers" | grep -c 'Entry: ID: 0x000001' || true)
if [ "$manifest_ids" -ne 1 ]; then
    echo "missing: manifest resource id 1" >&2
    failed=1
fi

# Stripped when linked: no symbol table, no debugging sections.
if grep -qE 'HAS_(SYMS|DEBUG)' <<<"$("$objdump" -f "$exe")"; then
    echo "not stripped: the executable has a symbol table or debugging information" >&2
    failed=1
fi
if "$objdump" -h "$exe" | grep -qE '[[:space:]]\.(debug|stab|zdebug)'; then
    echo "not stripped: the executable has debugging sections" >&2
    failed=1
fi

imports=$(grep 'DLL Name:' <<<"$headers" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "imports: $imports(expected only KERNEL32.dll and msvcrt.dll)" >&2
    failed=1
fi

if ! grep -aq '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$exe"; then
    echo "missing: requestedExecutionLevel asInvoker in the embedded manifest" >&2
    failed=1
fi
exit "$failed"
