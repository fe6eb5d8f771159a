#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

Layers, lowest first (a folder may include its own layer and those below):
  base, math  <  platform  <  renderer  <  2d, 3d  <  ui, audio, network  <  game
3d is the scene's 3D hooks (physics, navigation): it works on nodes and the
scene works through it, so it shares the node tree's layer. The engine never
includes the game or the server. A new engine folder has to be placed in the
table below before it may be used.

  check_layers.py <repository root>
"""
import pathlib
import re
import sys

LAYERS = {
    "ember/base": 0,
    "ember/math": 0,
    "ember/platform": 1,
    "ember/renderer": 2,
    "ember/2d": 3,
    "ember/3d": 3,
    "ember/ui": 4,
    "ember/audio": 4,
    "ember/network": 4,
    # The umbrella header may name every engine folder.
    "ember/ember.h": 5,
    "game": 6,
}
# Folders outside the engine that no engine file may include.
ABOVE_ENGINE = ("game/", "server/")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"]+)[>"]', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def layer_of(path):
    """The layer key a repository-relative path belongs to, or None."""
    for key in sorted(LAYERS, key=len, reverse=True):
        if path == key or path.startswith(key + "/"):
            return key
    return None


def main(root):
    root = pathlib.Path(root).resolve()
    faults = []
    for folder in ("ember", "game"):
        base = root / folder
        if not base.is_dir():
            continue
        for source in sorted(base.rglob("*")):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            own = layer_of(relative)
            if own is None:
                faults.append(f"{relative}: its folder has no layer; add it to {pathlib.Path(__file__).name}")
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for line_number, match in _includes(text):
                target = _resolve(match, source, root)
                if relative.startswith("ember/") and target.startswith(ABOVE_ENGINE):
                    faults.append(f"{relative}:{line_number}: the engine includes {match}")
                    continue
                other = layer_of(target)
                if other is not None and LAYERS[other] > LAYERS[own]:
                    faults.append(f"{relative}:{line_number}: {own} includes {match} from the higher layer {other}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} upward include(s)" if faults else "every include points down or sideways")
    return 1 if faults else 0


def _includes(text):
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def _resolve(include, source, root):
    """A quoted include relative to the including file, else as written."""
    local = (source.parent / include).resolve()
    if local.is_file():
        try:
            return local.relative_to(root).as_posix()
        except ValueError:
            return include
    return include


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
