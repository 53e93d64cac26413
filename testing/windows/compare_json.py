#!/usr/bin/env python3
"""compare_json.py [--unordered] [--path LINUX_ROOT WINDOWS_ROOT]... LINUX.json WINDOWS.json

Compares the JSON that the Linux and the Windows build of orvanel-cli print
for the same input: the same structure and strings, numbers within a small
tolerance (two compilers round the last bits differently; a missing ephemeris
moves the Moon by 1e-4 degrees, far beyond it). Paths are compared after each
Windows root is replaced by its Linux root and backslashes by slashes. With
--unordered, the items of a top-level list are compared in sorted order.
"""
import json
import math
import sys

TOLERANCE = 1e-7


def normalise(text, roots):
    for linux_root, windows_root in roots:
        if text.startswith(windows_root):
            text = linux_root + text[len(windows_root):].replace("\\", "/")
    return text


def normalise_all(value, roots):
    if isinstance(value, str):
        return normalise(value, roots)
    if isinstance(value, list):
        return [normalise_all(item, roots) for item in value]
    if isinstance(value, dict):
        return {key: normalise_all(item, roots) for key, item in value.items()}
    return value


def differences(linux, windows, roots, where="$"):
    if isinstance(linux, bool) or isinstance(windows, bool):
        if linux is not windows:
            yield f"{where}: {linux!r} != {windows!r}"
    elif isinstance(linux, (int, float)) and isinstance(windows, (int, float)):
        if not math.isclose(linux, windows, rel_tol=TOLERANCE, abs_tol=TOLERANCE):
            yield f"{where}: {linux!r} != {windows!r}"
    elif isinstance(linux, str) and isinstance(windows, str):
        if linux != normalise(windows, roots):
            yield f"{where}: {linux!r} != {windows!r}"
    elif isinstance(linux, list) and isinstance(windows, list):
        if len(linux) != len(windows):
            yield f"{where}: {len(linux)} items != {len(windows)} items"
        for i, (a, b) in enumerate(zip(linux, windows)):
            yield from differences(a, b, roots, f"{where}[{i}]")
    elif isinstance(linux, dict) and isinstance(windows, dict):
        if linux.keys() != windows.keys():
            yield f"{where}: keys {sorted(linux)} != {sorted(windows)}"
        for key in linux.keys() & windows.keys():
            yield from differences(linux[key], windows[key], roots, f"{where}.{key}")
    elif linux != windows:
        yield f"{where}: {linux!r} != {windows!r}"


def main(argv):
    args = argv[1:]
    roots = []
    while "--path" in args:
        i = args.index("--path")
        roots.append((args[i + 1], args[i + 2]))
        del args[i:i + 3]
    unordered = "--unordered" in args
    if unordered:
        args.remove("--unordered")
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        linux = json.load(f)
    with open(args[1], encoding="utf-8") as f:
        windows = json.load(f)
    if unordered and isinstance(linux, list) and isinstance(windows, list):
        key = lambda item: json.dumps(item, sort_keys=True, ensure_ascii=False)
        linux = sorted(linux, key=key)
        windows = sorted((normalise_all(item, roots) for item in windows), key=key)
    found = list(differences(linux, windows, roots))
    for line in found[:20]:
        print(f"{args[0]} vs {args[1]}: {line}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
