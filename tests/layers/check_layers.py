#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own.

Layers, lowest first (a folder may include its own layer and those below):
  base, math  <  platform  <  renderer  <  2d, 3d  <  ui, audio, network  <  game
3d is the scene's 3D hooks (physics, navigation): it works on nodes and the
scene works through it, so it shares the node tree's layer. The engine never
includes the game or the server. A new engine folder has to be placed in the
table below before it may be used.

Inside the game the same holds for its floors:
  model  <  save  <  platform  <  router  <  ui  <  the screens  <  app
and the screens (battle, shell, party, world, gate, result, arena) share one
floor without standing on each other: a screen includes its own folder and
the floors below, never another screen's folder. They reach each other
through the router; only app, which registers them all, names them. A new
game folder has to be placed in GAME_FLOORS or GAME_SCREENS first.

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

GAME_FLOORS = {
    "game/model": 0,
    "game/save": 1,
    "game/platform": 2,
    "game/router": 3,
    "game/ui": 4,
    "game/app": 6,
    # The umbrella header may name every floor.
    "game/game.h": 6,
}
GAME_SCREENS = ("battle", "shell", "party", "world", "gate", "result", "arena")
SCREEN_FLOOR = 5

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
            if own is None or (own == "game" and _game_place(relative) is None):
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
                elif own == "game" and other == "game":
                    fault = _game_fault(relative, target, match)
                    if fault:
                        faults.append(f"{relative}:{line_number}: {fault}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} upward include(s)" if faults else "every include points down or sideways")
    return 1 if faults else 0


def _game_place(path):
    """(folder, floor) of a game path: a screen's folder or a floor; None
    for a folder with no place."""
    for key in sorted(GAME_FLOORS, key=len, reverse=True):
        if path == key or path.startswith(key + "/"):
            return key, GAME_FLOORS[key]
    for screen in GAME_SCREENS:
        if path.startswith(f"game/{screen}/"):
            return f"game/{screen}", SCREEN_FLOOR
    return None


def _game_fault(source, target, include):
    """Why a game file may not include a game file; None when it may."""
    own, other = _game_place(source), _game_place(target)
    # A folder with no place is reported on its own files.
    if own is None or other is None or own[0] == other[0]:
        return None
    if own[1] == SCREEN_FLOOR and other[1] == SCREEN_FLOOR:
        return f"the screen {own[0]} includes {include} from the screen {other[0]}"
    if other[1] > own[1]:
        return f"{own[0]} includes {include} from the higher floor {other[0]}"
    return None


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
