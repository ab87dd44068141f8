#!/usr/bin/env python3
"""Checks the layers of src/ from the includes: each folder includes only its own headers and those
of the folders below it, so no two folders include each other. The build enforces the same for the
core (each layer sees only the include roots of what it links); this check also covers the programs
and reads every file, whatever the build options. Prints each wrong-way include; exit code 1 if any.

    scripts/check-layers.py [SOURCE_ROOT]
"""
import pathlib
import re
import sys

# From the bottom up; a folder may include those before it. The two programs stand side by side
# at the top and never include each other.
LAYERS = [
    "platform",
    "base",
    "log/model",
    "log/parse",
    "log/watch",
    "log/view",
    "odf",
    "capture",
    "publish",
    "teamplay",
    "serve",
    "app",
    "desktop",
    ("cli", "ui"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def level_of(path):
    """The layer's index and name of a path under src/ (or an include written from src/)."""
    for index, entry in enumerate(LAYERS):
        for folder in entry if isinstance(entry, tuple) else (entry,):
            if path == folder or path.startswith(folder + "/"):
                return index, folder
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        relative = file.relative_to(src).as_posix()
        own = level_of(relative)
        if own is None:
            faults.append(f"{relative}: in no layer (add its folder to {pathlib.Path(__file__).name})")
            continue
        for include in INCLUDE.findall(file.read_text(errors="replace")):
            if not (src / include).exists():
                continue  # a header of the folder itself, named without its path, or a library's
            target = level_of(include)
            if target is None:
                faults.append(f"{relative}: includes {include}, which is in no layer")
            elif target[1] != own[1] and target[0] >= own[0]:
                faults.append(f"{relative}: includes {include} ({target[1]} is not below {own[1]})")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers:", " < ".join(e if isinstance(e, str) else " | ".join(e) for e in LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
