#!/usr/bin/env bash
# What the Windows executable is, read from the file: a 32-bit x86 console
# program with ASLR and DEP, stripped, that imports only Windows' own DLLs
# and carries a manifest asking for the rights of whoever starts it and the
# project's whole version in its version resource.
#   executable_windows.sh OBJDUMP EXE VERSION
set -euo pipefail
objdump=$1
exe=$2
version=$3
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
# The version resource, as Explorer's Details tab reads it: the fixed
# FILEVERSION and PRODUCTVERSION numbers (MAJOR,MINOR,PATCH,0) and the
# FileVersion and ProductVersion strings, all the project's whole version.
python3 - "$exe" "$version" <<'PY' || failed=1
import struct, sys
data = open(sys.argv[1], "rb").read()
version = sys.argv[2]
major, minor, patch = (int(part) for part in version.split("."))
problems = []
# VS_FIXEDFILEINFO: its signature and the structure's own version, then the
# file's and the product's versions, each a pair of 32-bit words.
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    problems.append("no VS_FIXEDFILEINFO")
else:
    fixed = struct.unpack_from("<4I", data, at + 8)
    want = ((major << 16) | minor, patch << 16)
    for name, got in (("FILEVERSION", fixed[0:2]), ("PRODUCTVERSION", fixed[2:4])):
        if got != want:
            problems.append("%s %d,%d,%d,%d" % (name, got[0] >> 16, got[0] & 0xFFFF,
                                                got[1] >> 16, got[1] & 0xFFFF))
for key in ("FileVersion", "ProductVersion"):
    # A String entry: its key in UTF-16, padded to 32 bits, then its value.
    name = (key + "\0").encode("utf-16-le")
    at = data.find(name)
    if at < 0:
        problems.append("no " + key)
        continue
    start = at + len(name)
    start += -start % 4
    end = data.find(b"\0\0", start)
    while (end - start) % 2:
        end = data.find(b"\0\0", end + 1)
    value = data[start:end].decode("utf-16-le")
    if value != version:
        problems.append("%s %r" % (key, value))
if problems:
    print("version resource, expected %s: %s" % (version, "; ".join(problems)), file=sys.stderr)
    sys.exit(1)
PY
exit "$failed"
