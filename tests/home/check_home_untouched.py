#!/usr/bin/env python3
"""The home folder the test programs run with, before and after them.

The test programs run with HOME (and the XDG folders) pointed at a folder of
the build's own, so a test that forgot to point the game's folders at a
temporary folder of its own cannot touch the builder's home.

  prepare HOME: removes what an earlier run left of the game's folders there
                and makes the folders the libraries expect (Mesa keeps its
                shader cache in HOME/.cache only when that folder exists).
  check HOME:   fails when a test wrote the game's folders there, naming them.
"""
import os
import shutil
import sys

BASES = (".local/share", ".config", ".cache")


def game_folders(home):
    return [os.path.join(home, base, "ostrevan") for base in BASES]


def prepare(home):
    for folder in game_folders(home):
        if os.path.isdir(folder) and not os.path.islink(folder):
            shutil.rmtree(folder)
        elif os.path.lexists(folder):
            os.remove(folder)
    for base in BASES:
        os.makedirs(os.path.join(home, base), exist_ok=True)
    return 0


def check(home):
    found = [folder for folder in game_folders(home) if os.path.lexists(folder)]
    if found:
        print("tests wrote under the home folder: " + ", ".join(found))
        print("point the game's folders (EMBER_DATA_DIR, EMBER_CONFIG_DIR, EMBER_CACHE_DIR or the file "
              "utilities' writable path) at the test's own temporary folder")
        return 1
    print("the home folder holds nothing of the game's")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("prepare", "check"):
        print("usage: check_home_untouched.py prepare|check HOME")
        sys.exit(2)
    sys.exit(prepare(sys.argv[2]) if sys.argv[1] == "prepare" else check(sys.argv[2]))
