#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or
defines a member of a class that another layer declares.

The core is built in layers, each allowed to include only its own and those
below it; the front ends sit on top and never include each other:

    base < catalogue < model < script < pipeline < output < app < cli, ui

A class is defined in its own layer, not only declared there: a body of a
model class written in output/ ties the model to the sound device at link
time whatever the includes say. Code of a higher layer that acts on a lower
object is that layer's own (free functions or a class taking the object).

Inside the window, ui/window/ is the main window and its own parts, on top of
the rest of ui/: the start-up dialogs and the pages never include it (what
they share with the window lives in ui/shared/).

Usage: check-layers.py [SOURCE_ROOT]   (default: the folder above tools/)
Prints one line per fault and exits 1 when there is any.
"""
import pathlib
import re
import sys

LAYERS = ["base", "catalogue", "model", "script", "pipeline", "output", "app"]
FRONT_ENDS = ["cli", "ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')
# A class or struct with a body (not a forward declaration), at any depth: nested
# classes are declared where their outer class is.
CLASS = re.compile(r'^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)'
                   r'(?:\s+final)?\s*(?::[^;{]*)?\{')
# An out-of-class member definition starts at the line's start (the house style):
# the first Class::member followed by "(" (functions) or "=", "{" or ";" (static data).
MEMBER = re.compile(r'^(?!\s|#|//|/\*|\*|return\b|using\b|namespace\b)[^(=;{]*?\b(\w+)::'
                    r'(~?\w+|operator\s*(?:\(\)|[^\s(]+))\s*(?:\(|=|\{|;)')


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


def sources(root):
    for folder in LAYERS + FRONT_ENDS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield folder, path


def check_definitions(root):
    """One fault per member defined in a layer other than the one that declares its class."""
    declared = {}  # class name -> {folder: first header or source declaring it}
    texts = []
    for folder, path in sources(root):
        text = path.read_text(errors="replace")
        texts.append((folder, path, text))
        for line in text.splitlines():
            match = CLASS.match(line)
            if match:
                declared.setdefault(match.group(1), {}).setdefault(folder, path.relative_to(root))
    faults = []
    for folder, path, text in texts:
        for number, line in enumerate(text.splitlines(), 1):
            match = MEMBER.match(line)
            if not match:
                continue
            owner, member = match.group(1), match.group(2)
            homes = declared.get(owner)
            if not homes or folder in homes:
                continue
            home, header = next(iter(homes.items()))
            faults.append(f"{path.relative_to(root)}:{number}: {folder}/ defines {owner}::{member}, "
                          f"a member of a class declared in {home}/ ({header})")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root) + check_definitions(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)")
        return 1
    print("check-layers: every include points down and every class is defined in its own layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
