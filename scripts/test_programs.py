#!/usr/bin/env python3
"""Prints the build targets that the registered tests run, one a line.

    test_programs.py BUILD_DIR [EXCLUDED_LABELS_REGEX]

Reads the CTestTestfile.cmake files that configuring wrote (CTest itself only
names programs that are already built) and keeps every word of a test's
command that is a file Ninja makes, skipping tests whose label matches the
regular expression. scripts/test.sh builds these and nothing else.
"""
import os
import re
import subprocess
import sys

build = os.path.realpath(sys.argv[1])
excluded = re.compile(sys.argv[2]) if len(sys.argv) > 2 else None

targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                         capture_output=True, text=True).stdout
outputs = {line.split(": ")[0] for line in targets.splitlines()}

name_re = r"\[=\[(.*?)\]=\]"
programs = set()
for folder, _, files in os.walk(build):
    if "CTestTestfile.cmake" not in files:
        continue
    commands, labels = {}, {}
    with open(os.path.join(folder, "CTestTestfile.cmake"), encoding="utf-8") as testfile:
        for line in testfile:
            if m := re.match(r"add_test\(" + name_re + r"(.*)\)$", line):
                commands[m[1]] = re.findall(r'"((?:[^"\\]|\\.)*)"', m[2])
            elif m := re.match(r"set_tests_properties\(" + name_re + r" PROPERTIES (.*)\)$", line):
                if lm := re.search(r'\bLABELS "([^"]*)"', m[2]):
                    labels[m[1]] = lm[1].split(";")
    for name, words in commands.items():
        if excluded and any(excluded.search(label) for label in labels.get(name, [])):
            continue
        for word in words:
            path = os.path.relpath(os.path.realpath(word), build)
            if path in outputs:
                programs.add(path)
print("\n".join(sorted(programs)))
