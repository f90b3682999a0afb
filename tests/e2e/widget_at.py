#!/usr/bin/env python3
"""Prints "x y width height" (screen pixels) of the first control of the running programs whose
accessible name is the given text, reading the accessibility bus at the given address with
gdbus; exits 1 when there is none. Usage: widget_at.py <a11y bus address> <name>"""
import re
import subprocess
import sys

address, wanted = sys.argv[1], sys.argv[2]
# gdbus writes the type only before the first object path of an array.
REF = re.compile(r"\('([^']+)', (?:objectpath )?'([^']+)'\)")
EXTENTS = re.compile(r"\(\((-?\d+), (-?\d+), (\d+), (\d+)\),\)")


def call(dest, path, method, *args):
    out = subprocess.run(["gdbus", "call", "--address", address, "--dest", dest, "--object-path", path,
                          "--method", method, *args], capture_output=True, text=True, timeout=10)
    return out.stdout if out.returncode == 0 else ""


def children(dest, path):
    return REF.findall(call(dest, path, "org.a11y.atspi.Accessible.GetChildren"))


def name(dest, path):
    m = re.search(r"<'(.*)'>", call(dest, path, "org.freedesktop.DBus.Properties.Get",
                                      "org.a11y.atspi.Accessible", "Name"))
    return m.group(1) if m else ""


seen = set()
todo = children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
while todo:
    ref = todo.pop(0)
    if ref in seen:
        continue
    seen.add(ref)
    if name(*ref) == wanted:
        m = EXTENTS.search(call(*ref, "org.a11y.atspi.Component.GetExtents", "0"))  # 0: screen
        if m:
            print(*m.groups())
            sys.exit(0)
    todo.extend(children(*ref))
sys.exit(1)
