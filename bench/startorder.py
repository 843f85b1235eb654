#!/usr/bin/env python3
"""Writes cmake/startorder.ld: the program's own functions that its start and
a first look at every page run, which the program's link puts together ahead
of the rest of its code (CMakeLists.txt says why).

Builds the benchmark's build folder as run_bench.py does (unless
--no-build), then runs the program there under valgrind's callgrind as the
benchmark runs it (the first device card clicked, every page of the frame
shown, back to the list), once in English and once with Chinese chosen. Every
function of the program's own that those runs carried out is listed by its
symbol name, with the other names of the same address (a constructor's two),
whether or not the program's link had already placed it. The benchmark's
measuring points, and what templates made for them alone, are left out: the
installed program has none. Needs valgrind and binutils' nm; takes a minute
or two.

Run it again when the start's code has changed: a function the list does not
name is placed with the rest of the code, which costs memory, not
correctness. The program's link runs it with --check, which says which listed
functions the program no longer has.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

import run_bench

OUTPUT = os.path.join(run_bench.ROOT, "cmake", "startorder.ld")


def executed_functions(binary, language, work):
    """The symbol names of the functions that one benchmark run under
    callgrind carried out, each with whether valgrind gave it the binary as
    its object. valgrind knows a program's code by its .text section only:
    the functions the link placed ahead of it (.text.start) come under no
    object ("???"), named all the same."""
    profile = os.path.join(work, "callgrind.%d" % language)
    wrapper = os.path.join(work, "run.sh")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec valgrind --tool=callgrind --demangle=no --compress-strings=no '
                '--callgrind-out-file=%s "%s" "$@"\n' % (profile, binary))
    os.chmod(wrapper, 0o755)
    figures, _, code, err, _ = run_bench.launch(wrapper, 0, False, 600, 0, 0, language)
    if code != 0 or "rss-kb" not in figures:
        sys.exit("the run under callgrind did not end as the benchmark's does (exit %s):\n%s" % (code, err))
    found = set()
    target = os.path.realpath(binary)
    obj = ""
    with open(profile) as f:
        for row in f:
            if row.startswith("ob="):
                obj = row[3:].strip()
            elif row.startswith("fn=") and (obj == "???" or os.path.realpath(obj) == target):
                # A recursive call's level is told after the name ('2).
                found.add((obj != "???", re.sub(r"'\d+$", "", row[3:].strip())))
    return found


def defined(*files):
    """The symbols the object files, archives or programs define."""
    out = subprocess.run(["nm", "--defined-only", *files], check=True, capture_output=True, text=True).stdout
    return {parts[2] for parts in (row.split() for row in out.splitlines()) if len(parts) == 3}


def aliases(binary):
    """The names of each of the binary's functions, by each of its names."""
    out = subprocess.run(["nm", "--defined-only", binary], check=True, capture_output=True, text=True).stdout
    at = {}
    for row in out.splitlines():
        parts = row.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            at.setdefault(parts[0], []).append(parts[2])
    return {name: names for names in at.values() for name in names}


def bench_only(build_dir):
    """The functions only the measuring points' code defines (their own, and
    what the templates they use made for them alone)."""
    objects = os.path.join(build_dir, "CMakeFiles", "Quzmar.dir")
    probes = glob.glob(os.path.join(objects, "bench", "*.o"))
    program = [os.path.join(objects, "app", "main.cpp.o")] + [
        os.path.join(build_dir, "libquz%s.a" % layer) for layer in ("ui", "device")]
    return defined(*probes) - defined(*program)


def check(program):
    """Says which functions the list names that the program no longer has
    (renamed, removed, or its signature changed)."""
    with open(OUTPUT) as f:
        listed = re.findall(r"^\s*\*\(\.text\.(\S+)\)$", f.read(), re.M)
    defined_there = defined(program)
    gone = [name for name in listed if name not in defined_there]
    if gone:
        print("%s: %d of its %d functions are not in %s (%s%s); write it again: python3 bench/startorder.py"
              % (os.path.relpath(OUTPUT, run_bench.ROOT), len(gone), len(listed), program, ", ".join(gone[:3]),
                 ", ..." if len(gone) > 3 else ""))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build-dir", default=run_bench.DEFAULT_BUILD_DIR)
    ap.add_argument("--no-build", action="store_true", help="use what the build folder holds")
    ap.add_argument("--check", metavar="PROGRAM",
                    help="only say which functions the list names that PROGRAM does not have (the build does)")
    args = ap.parse_args()
    if args.check:
        check(args.check)
        return
    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        run_bench.build(build_dir)
    binary = os.path.join(build_dir, "bin", "Quzmar")

    with tempfile.TemporaryDirectory(prefix="quzorder.") as work:
        run = executed_functions(binary, 0, work) | executed_functions(binary, 1, work)
    names_of = aliases(binary)
    # Nearly every function valgrind gave the binary as object is one of its
    # symbols (code without one, as the linkage table's, is named by its
    # address); if not, the profile is not of this binary and the list
    # would be wrong.
    own = {name for ours, name in run if ours and not name.startswith("0x")}
    if not own or len(own - set(names_of)) * 20 > len(own):
        sys.exit("the profile's functions are not %s's symbols" % binary)
    leave_out = bench_only(build_dir)
    names = set()
    for _, name in run:
        if name in names_of and not leave_out.intersection(names_of[name]):
            # Static initialisers have sections of their own (.text.startup).
            names.update(n for n in names_of[name] if not n.startswith("_GLOBAL__sub_I_"))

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
