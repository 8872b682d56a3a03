#!/usr/bin/env python3
"""The unreached-code check's own test: builds the small program beside this file with the
project's cmake/UnreachedCheck.cmake and its wrappers (clang and lld), runs scripts/check-unreached
over it, and compares what it reports with what was planted. Functions of internal linkage that
nothing calls never reach an object file, so the compile of the program's sources must reject
them instead: it also compiles a source that has some and compares the errors with them. Last, it
takes an object file the check reads away, then spoils it: the check must name it (with
llvm-objdump's own error for the spoilt one) and exit with its status for an input it cannot
read. Exits 77, which CTest takes as a skip, where clang or lld is missing, as the check itself is
off there.

    check.py BUILD-DIR
"""

import contextlib
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "..", "scripts", "check-unreached")

# Everything planted dead, and only that: the live functions beside them (an inlined header
# function, one the linker keeps out of line, one only a template calls, a constexpr function only
# constant expressions use, the live namesakes of the dead internal functions) must not be
# reported.
EXPECTED = {
    # A second Numbers.cpp, which no link takes, beside a taken one of the same name.
    "ui/Numbers.cpp: deadNumber(int)",
    # Dropped sections of taken objects.
    "engine/Numbers.cpp: deadInNumbers(int)",
    "engine/Shapes.cpp: deadInShapes(int)",
    # Functions of internal linkage that only an unread table names, each the namesake of a live
    # one in engine/Numbers.cpp (there, the linker keeps one and the other lives on inlined in it).
    "engine/Shapes.cpp: (anonymous namespace)::endBeatOf(int)",
    "engine/Shapes.cpp: startBeatOf(int)",
    # Header functions: never compiled, inlined only into a dead function, and kept out of line
    # only for dead callers in two objects (one copy dropped, the other discarded unlisted).
    "engine/Shape.h: Shape::perimeter() const",
    "engine/Shape.h: Shape::drawnOnlyByDeadCode() const",
    "engine/Shape.h: onlyDeadCallers(int)",
}

# What the compile of engine/UncalledInternal.cpp must reject, and only that: the function beside
# them that is called compiles.
UNCALLED = {"uncalledStatic", "uncalledInAnonymousNamespace"}
UNUSED_FUNCTION_ERROR = re.compile(r"error: unused function '([^']+)' \[-Werror,-Wunused-function\]")

# The check's status when a file it reads is missing or unreadable: neither a pass nor a finding.
CANNOT_JUDGE = 2
# An object file of the fixture's that both programs take.
TAKEN_AWAY = "engine/Shapes.cpp"


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def listed_object(build, source):
    """The object file compiled from source, as the build lists it for the check."""
    with open(os.path.join(build, "unreached", "objects.txt")) as listing:
        for line in listing:
            if line.strip().endswith(f"/{source}.o"):
                return os.path.realpath(line.strip())
    sys.exit(f"the build lists no object file compiled from {source}")


@contextlib.contextmanager
def object_replaced(path, spoil):
    """The object file at path away (spoil None), or holding spoil instead of its code, until the
    block ends."""
    aside = path + ".aside"
    os.replace(path, aside)
    try:
        if spoil is not None:
            with open(path, "w") as spoilt:
                spoilt.write(spoil)
        yield
    finally:
        os.replace(aside, path)


def cannot_read(build, path, complaint=""):
    """The failures of a check run that must stop at the object file at path, saying so and
    passing on the complaint of the tool that could not read it."""
    checked = run([sys.executable, CHECK, build])
    said = checked.stdout + checked.stderr
    print(said)
    failures = []
    if checked.returncode != CANNOT_JUDGE:
        failures.append(f"the check exited with {checked.returncode}, not {CANNOT_JUDGE}")
    if path not in said:
        failures.append(f"the check did not name {path}")
    if complaint not in said:
        failures.append(f"the check did not pass on the tool's error: {complaint}")
    if "Traceback" in said:
        failures.append("the check stopped with a traceback")
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for needed in ("clang++", "ld.lld"):
        if shutil.which(needed) is None:
            print(f"skipped: {needed} is missing, and the unreached-code check needs it")
            return 77

    build = sys.argv[1]
    shutil.rmtree(build, ignore_errors=True)
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    for step in (["cmake", "-S", HERE, "-B", build, *generator, "-DCMAKE_BUILD_TYPE=Release",
                  "-DCMAKE_CXX_COMPILER=clang++"],
                 ["cmake", "--build", build]):
        done = run(step)
        if done.returncode != 0:
            print(done.stdout, done.stderr)
            sys.exit(f"the fixture does not build: {' '.join(step)}")

    checked = run([sys.executable, CHECK, build])
    print(checked.stdout, checked.stderr, sep="")
    reported = {line[len("unreached: "):] for line in checked.stdout.splitlines() if line.startswith("unreached: ")}
    failures = []
    if checked.returncode != 1:
        failures.append(f"the check exited with {checked.returncode}, not 1")
    failures += [f"not reported: {finding}" for finding in sorted(EXPECTED - reported)]
    failures += [f"reported, though reached: {finding}" for finding in sorted(reported - EXPECTED)]

    compiled = run(["cmake", "--build", build, "--target", "uncalled_internal"])
    rejected = set(UNUSED_FUNCTION_ERROR.findall(compiled.stdout + compiled.stderr))
    if compiled.returncode == 0:
        failures.append("engine/UncalledInternal.cpp compiled, though it has functions nothing calls")
    if rejected != UNCALLED:
        print(compiled.stdout, compiled.stderr, sep="")
    failures += [f"not rejected by the compile: {name}" for name in sorted(UNCALLED - rejected)]
    failures += [f"rejected by the compile, though called: {name}" for name in sorted(rejected - UNCALLED)]

    path = listed_object(build, TAKEN_AWAY)
    with object_replaced(path, None):
        failures += [f"{TAKEN_AWAY}.o missing: {failure}" for failure in cannot_read(build, path)]
    with object_replaced(path, "not an object file\n"):
        objdump = shutil.which("llvm-objdump") or shutil.which("llvm-objdump-14")
        complaint = run([objdump, "-t", path]).stderr.strip() if objdump else ""
        if not complaint:
            failures.append(f"{TAKEN_AWAY}.o spoilt: llvm-objdump is missing or took it without an error")
        failures += [f"{TAKEN_AWAY}.o spoilt: {failure}" for failure in cannot_read(build, path, complaint)]
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
