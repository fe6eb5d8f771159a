"""Checks that CTest replays the seeds of every fuzz target: each
fuzz/<name>_fuzz.cpp has the test fuzz_<name>.

    check_replays.py <source root> <ctest> <build dir>
"""
import pathlib
import re
import subprocess
import sys


def main():
    root, ctest, build = sys.argv[1:4]
    listing = subprocess.run([ctest, "-N"], cwd=build, capture_output=True, text=True, check=True).stdout
    tests = set(re.findall(r"Test\s+#\d+: (\S+)", listing))
    targets = sorted(path.name[: -len("_fuzz.cpp")] for path in pathlib.Path(root, "fuzz").glob("*_fuzz.cpp"))
    missing = [name for name in targets if f"fuzz_{name}" not in tests]
    for name in missing:
        print(f"fuzz/{name}_fuzz.cpp has no test fuzz_{name}: its seeds are never replayed")
    print(f"{len(targets) - len(missing)} of {len(targets)} fuzz targets replayed")
    return 1 if missing or not targets else 0


if __name__ == "__main__":
    sys.exit(main())
