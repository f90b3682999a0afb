#!/usr/bin/env python3
"""Prints the accessible names of every control of the running programs (a label's name is its
text), one a line, line breaks inside a name shown as "|", reading the accessibility bus at the
given address with gdbus. Usage: texts_shown.py <a11y bus address>"""
import re
import subprocess
import sys

address = sys.argv[1]
REF = re.compile(r"\('([^']+)', (?:objectpath )?'([^']+)'\)")


def call(dest, path, method, *args):
    out = subprocess.run(["gdbus", "call", "--address", address, "--dest", dest, "--object-path", path,
                          "--method", method, *args], capture_output=True, text=True, timeout=10)
    return out.stdout if out.returncode == 0 else ""


seen = set()
todo = REF.findall(call("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                        "org.a11y.atspi.Accessible.GetChildren"))
while todo:
    ref = todo.pop(0)
    if ref in seen:
        continue
    seen.add(ref)
    # gdbus quotes a name holding an apostrophe ("dell'archivio") in double quotes.
    m = re.search(r"<(['\"])(.*)\1>", call(*ref, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                         "Name"), re.S)
    if m and m.group(2):
        print(m.group(2).replace("\\r\\n", "|").replace("\\n", "|").replace("\\r", "|"))
    todo.extend(REF.findall(call(*ref, "org.a11y.atspi.Accessible.GetChildren")))
