#!/usr/bin/env python3
"""A program's exit statuses as its code declares them, against the tables
that tell users about them: the EXIT STATUS table of its manual page and the
exit statuses its --help lists (when it lists them). A status added to the
code and not to a table, or a table row the code does not have, fails.

    exit_status_tables.py HEADER DECLARATION PROGRAM MANUAL_SOURCE

DECLARATION is a regular expression whose matches in HEADER are the
declarations of the statuses, its one group the number."""
import os
import re
import subprocess
import sys


def declared(header, pattern):
    with open(header, encoding="utf-8") as f:
        return {int(n) for n in re.findall(pattern, f.read())}


def in_manual(source):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^# EXIT STATUS\n(.*?)(?=^# |\Z)", text, re.S | re.M)
    if not section:
        return None
    return {int(n) for n in re.findall(r"^\|\s+(\d+)\s*$", section.group(1), re.M)}


def in_help(program):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([program, "--help"], capture_output=True, text=True, env=env,
                         timeout=30).stdout
    at = out.find("Exit status:")
    if at < 0:
        return None
    rest = out[at + len("Exit status:"):]
    # "  64  usage error" rows, or "0 shown, 1 the report ..., 64 usage error."
    rows = re.findall(r"^\s+(\d+)\s\s", rest, re.M)
    if not rows:
        rows = re.findall(r"(?:^|[:,]\s|\s)(\d+) (?=[a-z])", rest)
    return {int(n) for n in rows}


def main():
    header, pattern, program, manual = sys.argv[1:5]
    name = os.path.basename(program)
    code = declared(header, pattern)
    if not code:
        print(f"FAIL: no exit status declared in {header} by {pattern}", file=sys.stderr)
        return 1
    failed = False
    tables = {"its manual page's EXIT STATUS table": in_manual(manual),
              "its --help": in_help(program)}
    if tables["its manual page's EXIT STATUS table"] is None:
        print(f"FAIL: {manual} has no EXIT STATUS table", file=sys.stderr)
        return 1
    for where, numbers in tables.items():
        if numbers is None:
            continue
        if numbers != code:
            failed = True
            print(f"FAIL: {name}: {where} lists {sorted(numbers)}, the code declares "
                  f"{sorted(code)} ({header})", file=sys.stderr)
    if not failed:
        print(f"ok: {name}'s exit statuses {sorted(code)} in the code, manual page"
              + (" and --help" if tables["its --help"] is not None else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
