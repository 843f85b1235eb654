#!/usr/bin/env python3
"""Writes cmake/startorder.ld: the program's own functions that its start and
a first look at every page run, which the program's link puts together ahead
of the rest of its code (CMakeLists.txt says why).

Builds the benchmark's build folder as run_bench.py does (unless
--no-build), then runs the program there under valgrind's callgrind as the
benchmark runs it (the first device card clicked, every page of the frame
shown, back to the list), once in English and once with Chinese chosen. Every
function of the program's own that holds an instruction those runs carried
out is listed by its symbol name, with the other names of the same address
(a constructor's two). The benchmark's measuring points are left out: the
installed program has none. Needs valgrind and binutils' nm; takes a minute.

Run it again when the start's code has changed much: a function the list
does not name is placed with the rest of the code, which costs memory, not
correctness.
"""

import argparse
import bisect
import collections
import os
import subprocess
import sys
import tempfile

import run_bench

OUTPUT = os.path.join(run_bench.ROOT, "cmake", "startorder.ld")


def executed_addresses(binary, language, work):
    """The addresses, as the binary's symbols give them, of the binary's
    instructions that one benchmark run under callgrind carried out."""
    profile = os.path.join(work, "callgrind.%d" % language)
    wrapper = os.path.join(work, "run.sh")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec valgrind --tool=callgrind --dump-instr=yes --compress-pos=no '
                '--compress-strings=no --callgrind-out-file=%s "%s" "$@"\n' % (profile, binary))
    os.chmod(wrapper, 0o755)
    figures, _, code, err, _ = run_bench.launch(wrapper, 0, False, 600, 0, 0, language)
    if code != 0 or "rss-kb" not in figures:
        sys.exit("the run under callgrind did not end as the benchmark's does (exit %s):\n%s" % (code, err))
    addresses = set()
    target = os.path.realpath(binary)
    obj, ours = "", False
    with open(profile) as f:
        for row in f:
            if row.startswith("ob="):
                obj = row[3:].strip()
            elif row.startswith("fn="):
                ours = obj == binary or os.path.realpath(obj) == target
            elif ours and row.startswith("0x"):
                addresses.add(int(row.split()[0], 16))
    return addresses


def functions(binary):
    """The binary's functions: start address -> (size, names, source file)."""
    out = subprocess.run(["nm", "--defined-only", "-S", "-l", binary], check=True,
                         capture_output=True, text=True).stdout
    table = {}
    for row in out.splitlines():
        symbol, _, where = row.partition("\t")
        parts = symbol.split()
        if len(parts) != 4 or parts[2] not in "tTwW":
            continue
        start, size = int(parts[0], 16), int(parts[1], 16)
        known = table.setdefault(start, [0, [], where.rpartition(":")[0]])
        known[0] = max(known[0], size)
        known[1].append(parts[3])
    return table


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build-dir", default=run_bench.DEFAULT_BUILD_DIR)
    ap.add_argument("--no-build", action="store_true", help="use what the build folder holds")
    args = ap.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        run_bench.build(build_dir)
    binary = os.path.join(build_dir, "bin", "Quzmar")

    with tempfile.TemporaryDirectory(prefix="quzorder.") as work:
        addresses = executed_addresses(binary, 0, work) | executed_addresses(binary, 1, work)
    table = functions(binary)
    starts = sorted(table)
    bench_dir = os.path.join(run_bench.ROOT, "bench") + os.sep
    names = set()
    placed = collections.Counter()
    for address in addresses:
        i = bisect.bisect_right(starts, address) - 1
        if i < 0 or address >= starts[i] + max(table[starts[i]][0], 1):
            placed["outside"] += 1
            continue
        _, aliases, source = table[starts[i]]
        if source.startswith(bench_dir):
            continue
        placed["inside"] += 1
        # Static initialisers have sections of their own (.text.startup).
        names.update(n for n in aliases if not n.startswith("_GLOBAL__sub_I_"))
    # Nearly every instruction run lies in a function nm names; if not, the
    # profile's addresses are not the binary's and the list would be wrong.
    if placed["inside"] < 20 * placed["outside"]:
        sys.exit("the profile's addresses do not match %s's symbols" % binary)

    with open(OUTPUT, "w") as f:
        f.write("/* Written by bench/startorder.py: the functions the program's start and a\n"
                "   first look at every page run, placed together ahead of the rest of the\n"
                "   program's code (CMakeLists.txt says why). */\n")
        f.write("SECTIONS\n{\n  .text.start :\n  {\n")
        for name in sorted(names):
            f.write("    *(.text.%s)\n" % name)
        f.write("  }\n}\nINSERT BEFORE .text;\n")
    print("%s: %d functions" % (os.path.relpath(OUTPUT, run_bench.ROOT), len(names)))


if __name__ == "__main__":
    main()
