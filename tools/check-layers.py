#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The core is built in layers, each allowed to include only its own and those
below it; the front ends sit on top and never include each other:

    base < catalogue < model < script < pipeline < output < app < cli, ui

Inside the window, ui/window/ is the main window and its own parts, on top of
the rest of ui/: the start-up dialogs and the pages never include it (what
they share with the window lives in ui/shared/).

Usage: check-layers.py [SOURCE_ROOT]   (default: the folder above tools/)
Prints one line per upward include and exits 1 when there is any.
"""
import pathlib
import re
import sys

LAYERS = ["base", "catalogue", "model", "script", "pipeline", "output", "app"]
FRONT_ENDS = ["cli", "ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def rank(folder):
    if folder in LAYERS:
        return LAYERS.index(folder)
    if folder in FRONT_ENDS:
        return len(LAYERS)
    return None


# ui/ folders below the main window, and the folder they must not include.
UI_BELOW_WINDOW = ["ui/pages", "ui/startup"]
UI_WINDOW = "ui/window/"
UI_INCLUDE = re.compile(r'^\s*#\s*include\s+"(ui/[^"]+)"')


def check_ui_window(root):
    faults = []
    for folder in UI_BELOW_WINDOW:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = UI_INCLUDE.match(line)
                if match and match.group(1).startswith(UI_WINDOW):
                    faults.append(f"{path.relative_to(root)}:{number}: {folder}/ includes {UI_WINDOW}, "
                                  f"the main window above it: {line.strip()}")
    return faults


def check(root):
    faults = check_ui_window(root)
    for folder in LAYERS + FRONT_ENDS:
        own = rank(folder)
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                other = rank(target)
                if other is None or target == folder:
                    continue
                if other > own or (other == own and folder in FRONT_ENDS):
                    faults.append(f"{path.relative_to(root)}:{number}: {folder}/ includes {target}/, "
                                  f"a layer above it: {line.strip()}")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} upward include(s)")
        return 1
    print("check-layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
