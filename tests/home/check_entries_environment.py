#!/usr/bin/env python3
"""Every entry of the suite runs with the home folder at the build's test-home.

Test programs, benchmarks, play-throughs, the gallery and the fuzz replays
all start programs that may write caches into the home folder (Mesa keeps
its shader cache there); an entry added without the test-home environment
would write into the builder's home. Reads the suite's own listing.

  check_entries_environment.py CTEST BUILD_DIR TEST_HOME
"""
import json
import subprocess
import sys

# The two entries that prepare and check the folder itself.
OWN = {"test_home_prepare", "test_home_untouched"}


def main(ctest, build_dir, home):
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, check=True,
                             capture_output=True, text=True).stdout
    expected = {"HOME": home, "XDG_DATA_HOME": home + "/.local/share",
                "XDG_CONFIG_HOME": home + "/.config", "XDG_CACHE_HOME": home + "/.cache"}
    wrong = []
    for test in json.loads(listing)["tests"]:
        if test["name"] in OWN:
            continue
        environment = {}
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for entry in prop["value"]:
                    name, _, value = entry.partition("=")
                    environment[name] = value
        if any(environment.get(name) != value for name, value in expected.items()):
            wrong.append(test["name"])
    if wrong:
        print("entries that would run with the builder's home folder: " + ", ".join(wrong))
        print("give them ENVIRONMENT ${EMBER_TEST_HOME_ENVIRONMENT} and FIXTURES_REQUIRED test_home")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
