#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it.

The folders form layers, lowest first. A file may include its own folder and any folder of a lower
layer, never one above: the plug-ins do not know the app that hosts them, and the core does not know
the port that shows it.
"""
import pathlib
import re
import sys

LAYERS = [
    ["config"],
    ["content"],
    ["bridge"],
    ["webview", "shell"],
    # The platform interface is written in the app's terms (menu model, window geometry) and the
    # app drives it, so the two sit on one layer; the ports below platform/ sit above both.
    ["app", "platform"],
    ["platform/gtk"],
    ["main.cpp"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path: str) -> str | None:
    """The layer folder a path under src/ belongs to (the longest listed prefix)."""
    best = None
    for folder in RANK:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main(source_root: pathlib.Path) -> int:
    faults = []
    for file in sorted(source_root.rglob("*")):
        if file.suffix not in {".cpp", ".hpp", ".h", ".in"} or not file.is_file():
            continue
        here = file.relative_to(source_root).as_posix()
        own = folder_of(here)
        if own is None:
            faults.append(f"{here}: in no layer; add its folder to LAYERS")
            continue
        for included in INCLUDE.findall(file.read_text(errors="replace")):
            target = folder_of(included)
            if target is not None and RANK[target] > RANK[own]:
                faults.append(f"{here}: includes {included} ({target} is above {own})")
    for fault in faults:
        print(fault)
    if not faults:
        print("every include points down or across")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
