#!/usr/bin/env python3
"""Checks the windows' use of the records lock with Clang's thread-safety analysis.

The core and its tests are built by clang in the sanitizer trees, with the analysis on. The
windows (src/win, Form_*, Thread_*, WinMain) and their Win32 tests are built by MinGW's GCC
alone, which has no such analysis: they are read here by clang for the same target, only to
be checked, with every other warning left to the build that makes the exe.

Usage: check-thread-safety.py <compile_commands.json of a MinGW tree> [only the sources matching this]
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

WINDOW_SOURCE = re.compile(r"/src/(win/[^/]+|[^/]+/(Form_|Thread_)[^/]+|app/WinMain)\.cpp$|/tests/win/[^/]+\.cpp$")


def cxx_include_dirs(gxx):
    """The C++ library's header folders of the MinGW compiler (clang brings its own for C)."""
    out = subprocess.run([gxx, "-E", "-x", "c++", "-v", "-"], input="", capture_output=True, text=True).stderr
    listed = out.split("#include <...> search starts here:")[1].split("End of search list.")[0]
    return [d.strip() for d in listed.splitlines() if "/c++" in d]


def clang_command(entry, target, includes):
    args = shlex.split(entry["command"])
    kept, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg not in ("-c", "-Wall", "-Wextra", "-Werror") and not arg.startswith("-O"):
            kept.append(arg)
    isystem = [flag for d in includes for flag in ("-isystem", d)]
    return (["clang++", "--target=" + target, "-fsyntax-only", "-nostdinc++"] + isystem + kept +
            ["-Wno-everything", "-Wthread-safety", "-Werror"])


def main():
    with open(sys.argv[1]) as f:
        entries = [e for e in json.load(f) if WINDOW_SOURCE.search(e["file"])]
    if len(sys.argv) > 2:
        entries = [e for e in entries if re.search(sys.argv[2], e["file"])]
    if not entries:
        print("no window sources in " + sys.argv[1])
        return 1
    gxx = shlex.split(entries[0]["command"])[0]
    target = os.path.basename(gxx).split("-g++")[0]
    includes = cxx_include_dirs(gxx)

    def check(entry):
        run = subprocess.run(clang_command(entry, target, includes), cwd=entry["directory"], capture_output=True,
                             text=True)
        return entry["file"], run.returncode, run.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for name, code, err in pool.map(check, entries):
            if code != 0:
                failed += 1
                print(err, end="")
    print("Thread-safety analysis of %d window sources: %s" % (len(entries), "%d failed" % failed if failed else "clean"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
