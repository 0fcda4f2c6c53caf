"""How many independent chains of multiplications each build of the loop
keeps in flight, read from the compiled object: in the innermost loop with
the most multiplications, a multiplication that uses no result of another
multiplication of the same pass (directly, or through moves, extensions and
the stack) starts a chain. CMakeLists.txt says how many each architecture
gets and why; a build that gets another count fails.

    loop_chains.py OBJDUMP CHAINS OBJECT...

CHAINS is the count every build must have, or "any" to print them alone.
"""

import re
import subprocess
import sys

# The loop's builds, by their names in the sources.
BUILD = re.compile(r"\bpower_(default|sse2|sse41|avx2|neon)\(")
MULTIPLY = re.compile(r"mul|^msr$|^msrk$|^xmpy")
# A jump that always jumps: a loop's own branch back is conditional, and
# GCC jumps back unconditionally only into code it laid out before.
ALWAYS = re.compile(r"^(b|j|jmp|br|b,n|b,l,n)$")
STORE = re.compile(r"^(f?st|s[bhwdq]$|sw[lr]?$)")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def operands(text):
    """The operands, split at commas outside parentheses."""
    parts, depth, current = [], 0, ""
    for char in text:
        depth += (char == "(") - (char == ")")
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    return [part for part in parts + [current.strip()] if part]


def functions(objdump, path):
    """Each function's instructions: (address, mnemonic, operands, branch target)."""
    found, name = {}, None
    for line in run(objdump, "-d", "--no-show-raw-insn", "-C", path).splitlines():
        start = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if start:
            if not start.group(1).startswith(".L"):
                name = start.group(1)
                found[name] = []
            continue
        instruction = re.match(r"^ *([0-9a-f]+):\t(.*)$", line)
        if not instruction or name is None:
            continue
        text = instruction.group(2).replace("\t", " ")
        text = re.sub(r"\s(#|//|;).*$", "", text).strip()
        target = re.search(r"(?:^|[ ,])(?:0x)?([0-9a-f]+) <[^>]*>$", text)
        text = re.sub(r" *<[^>]*>$", "", text)
        if not text:
            continue
        mnemonic, _, rest = text.partition(" ")
        found[name].append((int(instruction.group(1), 16), mnemonic, operands(rest),
                            int(target.group(1), 16) if target else None))
    return found


def hot_loop(instructions, delay_slot):
    """The innermost loop with the most multiplications."""
    loops = []
    for end, (address, mnemonic, _, target) in enumerate(instructions):
        if target is None or target >= address or ALWAYS.match(mnemonic):
            continue
        starts = [i for i, instruction in enumerate(instructions) if instruction[0] == target]
        if starts:
            loops.append((starts[0], min(end + delay_slot, len(instructions) - 1)))
    innermost = [(a, b) for a, b in loops
                 if not any((c, d) != (a, b) and a <= c and d <= b for c, d in loops)]
    counted = [(sum(1 for i in range(a, b + 1) if MULTIPLY.search(instructions[i][1])), a, b)
               for a, b in innermost]
    counted = [loop for loop in counted if loop[0] > 0]
    return max(counted) if counted else None


def registers(operand):
    """What an operand names: a memory operand as written, or its registers,
    a vector's lanes and a half of a register dropped."""
    if "(" in operand:
        return {operand}
    return {re.sub(r"[.].*$|R$", "", name) for name in re.findall(r"%?[a-z][a-z0-9.]*", operand)}


def also_stored(operand, mnemonic, hexadecimal):
    """A doubleword store's second word, as a word's load names it: PA-RISC
    moves a product from its floating-point registers so (fstd, then ldw of
    each half)."""
    found = re.match(r"^(-?)(0x)?([0-9a-f]+)(\(.*)$", operand)
    if not found or not re.match(r"^(fstd|stfd|std|sd|stq|stg)$", mnemonic):
        return set()
    base = 16 if hexadecimal or found.group(2) else 10
    offset = int(found.group(1) + found.group(3), base) + 4
    digits = format(abs(offset), "x" if base == 16 else "d")
    return {("-" if offset < 0 else "") + (found.group(2) or "") + digits + found.group(4)}


def chains(instructions, first, last, destination_last, hexadecimal):
    """The multiplications of one pass that use no other's result."""
    tainted, heads = set(), 0
    for _, mnemonic, ops, _ in instructions[first:last + 1]:
        if not ops:
            continue
        memory = [op for op in ops if "(" in op]
        if memory and (STORE.search(mnemonic) or (destination_last and "(" in ops[-1])):
            destination = memory[-1]
        else:
            destination = ops[-1] if destination_last else ops[0]
        multiply = MULTIPLY.search(mnemonic) is not None
        # A multiplication of two operands reads its destination too.
        sources = set().union(*(registers(op) for op in ops if multiply or op != destination))
        used = bool(sources & tainted)
        if multiply and not used:
            heads += 1
        written = registers(destination) | also_stored(destination, mnemonic, hexadecimal)
        if multiply or used:
            tainted |= written
        else:
            tainted -= written
    return heads


def main():
    objdump, expected, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed, builds = False, 0
    for path in paths:
        architecture = re.search(r"architecture: ([^,\n]*)", run(objdump, "-f", path)).group(1)
        # AT&T's x86, Alpha and PA-RISC name the destination last; MIPS and
        # PA-RISC run the instruction after a branch with it.
        destination_last = re.match(r"i386|alpha|hppa", architecture) is not None
        delay_slot = 1 if re.match(r"mips|hppa", architecture) else 0
        # PA-RISC's displacements are written in hexadecimal without 0x.
        for name, instructions in functions(objdump, path).items():
            if not BUILD.search(name):
                continue
            loop = hot_loop(instructions, delay_slot)
            if loop is None:
                print(f"{name}: no loop of multiplications found")
                failed = True
                continue
            builds += 1
            count, first, last = loop
            found = chains(instructions, first, last, destination_last, architecture.startswith("hppa"))
            print(f"{name}: {count} multiplications a pass, in {found} chain{'' if found == 1 else 's'}")
            if expected != "any" and found != int(expected):
                print(f"  expected {expected} chains")
                failed = True
    if builds == 0:
        print("no build of the loop in the objects")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
