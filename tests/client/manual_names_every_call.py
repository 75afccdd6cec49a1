#!/usr/bin/env python3
"""Every call, status and constant the C header declares is named in
vurna-client(3), every status in its table of statuses; every name the
Python module exports, and every public method of its Client, is named in
vurna_client(3), every exception in its table.
  manual_names_every_call.py HEADER C_PAGE.scd MODULE.py PYTHON_PAGE.scd"""
import ast
import re
import sys


def page_text(path):
    """The scdoc source with its escapes undone: vurna\\_open -> vurna_open."""
    with open(path, encoding="utf-8") as f:
        return f.read().replace("\\_", "_").replace("\\*", "*")


def table_rows(text):
    """The first cell of every table row ("|  NAME")."""
    return {m.group(1) for m in re.finditer(r"^\|\s+(\S+)", text, re.M)}


def named(name, text):
    return re.search(r"(?<![A-Za-z0-9_])" + re.escape(name) + r"(?![A-Za-z0-9_])", text)


def c_names(header):
    with open(header, encoding="utf-8") as f:
        code = f.read()
    calls = re.findall(r"VURNA_CLIENT_API\s[^;(]*?\b(vurna_\w+)\s*\(", code)
    statuses = re.findall(r"^\s*(VURNA_[A-Z_]+)\s*=\s*\d+", code, re.M)
    constants = [c for c in re.findall(r"^#define\s+(VURNA_\w+)", code, re.M)
                 if c not in ("VURNA_CLIENT_H", "VURNA_CLIENT_API")]
    return calls, statuses, constants


def python_names(module):
    with open(module, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    exported, methods, exceptions = [], [], []
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "__all__" for t in node.targets):
            exported = [e.value for e in node.value.elts]
        if isinstance(node, ast.ClassDef) and node.name == "Client":
            methods = [m.name for m in node.body
                       if isinstance(m, ast.FunctionDef) and not m.name.startswith("_")]
        if isinstance(node, ast.ClassDef) and any(getattr(b, "id", "") == "Error" for b in node.bases):
            exceptions.append(node.name)
    return exported, methods, exceptions


def main():
    header, c_page, module, py_page = sys.argv[1:5]
    missing = []
    text = page_text(c_page)
    calls, statuses, constants = c_names(header)
    if not calls or not statuses:
        sys.exit("FAIL: found no calls or no statuses in " + header)
    rows = table_rows(text)
    missing += ["vurna-client(3) does not name %s()" % c for c in calls if not named(c, text)]
    missing += ["vurna-client(3) does not name %s" % c for c in constants if not named(c, text)]
    missing += ["vurna-client(3)'s table of statuses lacks %s" % s for s in statuses if s not in rows]
    text = page_text(py_page)
    exported, methods, exceptions = python_names(module)
    if not exported or not methods or not exceptions:
        sys.exit("FAIL: found no __all__, no Client methods or no exceptions in " + module)
    rows = table_rows(text)
    missing += ["vurna_client(3) does not name %s" % n for n in exported + methods if not named(n, text)]
    missing += ["vurna_client(3)'s table of exceptions lacks %s" % e for e in exceptions if e not in rows]
    if "timeout" not in text:
        missing.append("vurna_client(3) does not name connect()'s timeout")
    for line in missing:
        print("FAIL:", line, file=sys.stderr)
    if missing:
        sys.exit(1)
    print("ok: %d C calls, %d statuses, %d constants, %d Python names, %d exceptions documented"
          % (len(calls), len(statuses), len(constants), len(exported) + len(methods), len(exceptions)))


main()
