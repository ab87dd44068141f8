#!/usr/bin/env python3
"""Compares the parse JSON of norvalo-cli with the reference parser's.

Usage: compare_json.py LOG CLI.json REF.json
Exit 0 when both documents are equal; otherwise prints the first differing
path, both values and the log line the difference belongs to, and exits 1.
"""

import json
import sys


def first_difference(a, b, path=()):
    if type(a) is not type(b):
        return path
    if isinstance(a, dict):
        for k in list(a.keys()) + [k for k in b.keys() if k not in a]:
            if k not in a or k not in b:
                return path + (k,)
            d = first_difference(a[k], b[k], path + (k,))
            if d is not None:
                return d
        if list(a.keys()) != list(b.keys()):
            return path + ("<key order>",)
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, path + (i,))
            if d is not None:
                return d
        if len(a) != len(b):
            return path + (min(len(a), len(b)),)
        return None
    return None if a == b else path


def value_at(doc, path):
    for k in path:
        try:
            doc = doc[k]
        except (KeyError, IndexError, TypeError):
            return "<absent>"
    return doc


def line_of(doc, path):
    """Deepest record position on the path (a log line number), or the error line."""
    line = None
    node = doc
    for k in path:
        if isinstance(node, dict) and isinstance(node.get("position"), int) and node["position"] > 0:
            line = node["position"]
        try:
            node = node[k]
        except (KeyError, IndexError, TypeError):
            break
    else:
        if isinstance(node, dict) and isinstance(node.get("position"), int) and node["position"] > 0:
            line = node["position"]
    if line is None and isinstance(doc, dict) and doc.get("errorLineNumber", -1) > 0:
        line = doc["errorLineNumber"]
    return line


def log_line(log, number):
    if number is None:
        return None
    try:
        with open(log, "rb") as f:
            for i, raw in enumerate(f.read().replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n"), 1):
                if i == number:
                    return raw.decode("cp1252", errors="replace").strip()[:200]
    except OSError:
        return None
    return None


def fmt_path(path):
    return "".join(f"[{k}]" if isinstance(k, int) else f".{k}" for k in path) or "<root>"


def main(log, cli_path, ref_path):
    try:
        with open(cli_path, encoding="utf-8") as f:
            cli = json.load(f)
    except (OSError, ValueError) as e:
        print(f"DIFF {log}: norvalo-cli output is not JSON ({e})")
        return 1
    with open(ref_path, encoding="utf-8") as f:
        ref = json.load(f)
    path = first_difference(cli, ref)
    if path is None:
        return 0
    lines = sorted({n for n in (line_of(cli, path), line_of(ref, path)) if n is not None})
    print(f"DIFF {log}: {fmt_path(path)}")
    print(f"  cli: {json.dumps(value_at(cli, path), ensure_ascii=False)[:300]}")
    print(f"  ref: {json.dumps(value_at(ref, path), ensure_ascii=False)[:300]}")
    for n in lines:
        print(f"  line {n}: {log_line(log, n)!r}")
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
