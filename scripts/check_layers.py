#!/usr/bin/env python3
"""Fails when a source folder includes from a folder that the dependency direction does not allow.

The direction: core uses platform; card and api use core; shell uses core and api; cardmgmt uses
platform, core, card, api and shell's public helpers (the session check); community uses those and
cardmgmt; the setup launcher and its installer use platform (the layer over the system) and
nothing else of the client; the web view module knows only the interface it implements
(platform/WebView.h). A folder may include whatever the folders it uses
may include.

The one exception is the program's assembly in shell (main.cpp and uClientProgram): it makes the
data modules and registers the pages, so it may include from every folder of the client (card,
cardmgmt, community and the resource registration).

Tests and benchmarks are not checked.
"""
import pathlib
import re
import sys

ALLOWED = {
    "platform": {"platform"},
    "core": {"core", "platform"},
    "card": {"card", "core", "platform"},
    "api": {"api", "core", "platform"},
    "shell": {"shell", "api", "core", "platform"},
    "cardmgmt": {"cardmgmt", "card", "api", "shell", "core", "platform"},
    "community": {"community", "cardmgmt", "card", "api", "shell", "core", "platform"},
    "launcher": {"launcher", "platform"},
    "webview": {"webview", "platform"},
}
CLIENT = {"platform", "core", "card", "api", "shell", "cardmgmt", "community", "resources"}
ASSEMBLY = {"shell/main.cpp", "shell/uClientProgram.h", "shell/uClientProgram.cpp"}
FOLDERS = set(ALLOWED) | {"resources"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z_]+)/')


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    faults = []
    for folder, allowed in sorted(ALLOWED.items()):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp", ".inc"}:
                continue
            name = path.relative_to(root).as_posix()
            may = CLIENT if name in ASSEMBLY else allowed
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in FOLDERS and match.group(1) not in may:
                    faults.append(f"{name}:{number}: {folder} may not include from "
                                  f"{match.group(1)}/: {line.strip()}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the dependency direction",
              file=sys.stderr)
        return 1
    print("check_layers: every include follows the dependency direction")
    return 0


if __name__ == "__main__":
    sys.exit(main())
