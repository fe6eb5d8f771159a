#!/usr/bin/env python3
"""Checks the generated data tables as the game will read them.

    check_data.py --data <resources>/data --design content/data/DESIGN.md

Reads the four JSON files, applies the game's rules (rules.py: every id the
game asks for exists, texts carry the same printf arguments in all three
languages, waves stand on free tiles, ...) and compares the design table
with the data: enemy levels with the wave records, gold with what the
result screen pays. Exit status 0 when all holds, 1 with the list otherwise.
"""

import argparse
import json
import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import rules  # noqa: E402

TABLES = ("unitParam", "itemList", "stageInfoData", "localString")


def load_table(path, errors):
    """A table file as the game's loader takes it: one JSON array of objects."""
    def refuse(constant):
        raise ValueError("%s is no JSON number" % constant)
    try:
        records = json.loads(path.read_text(encoding="utf-8"), parse_constant=refuse)
    except (OSError, ValueError) as e:
        errors.append("%s: %s" % (path.name, e))
        return []
    if not isinstance(records, list) or not all(isinstance(r, dict) for r in records):
        errors.append("%s: not an array of objects" % path.name)
        return []
    return records


def first_clear_gold(region, stage):
    """Gold of a stage's first full clear without a blessing (region 15: one
    block of ten waves), as the result screen pays it."""
    if region == rules.ENDLESS_REGION:
        # k: all waves of regions 1-14, ten for the endless stage, plus the
        # ten of the block.
        k = sum(sum(c) for c in rules.STAGE_WAVES.values()) + 10 + 10
        return 280 * region + 365 * 10 + 25 * k
    counts = rules.STAGE_WAVES[region]
    a = counts[stage - 1]
    k = sum(sum(rules.STAGE_WAVES[r]) for r in range(1, region)) + sum(counts[:stage]) + a
    gold = 280 * region + 365 * a + 25 * k
    last_stage = 2 if stage == len(counts) else 1
    return gold * last_stage * 2  # a clear doubles it


def design_rows(path, errors):
    """{region: (enemy levels, party levels, gold)} of the design table, each a (low, high) pair."""
    rows = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        m = re.fullmatch(r"\|\s*(\d+)\s*\|\s*(\d+)-(\d+)\s*\|\s*(\d+)-(\d+)\s*\|\s*(\d+)-(\d+)\s*\|", line.strip())
        if m:
            n = [int(g) for g in m.groups()]
            rows[n[0]] = ((n[1], n[2]), (n[3], n[4]), (n[5], n[6]))
    wanted = list(rules.STAGE_WAVES) + [rules.ENDLESS_REGION]
    if sorted(rows) != wanted:
        errors.append("design table: expected rows for regions %s, found %s" % (wanted, sorted(rows)))
    return rows


def check_design(rows, waves, errors):
    levels = {}
    for w in waves:
        region = int(str(w.get("stageIndex", "0")).split("_")[0])
        levels.setdefault(region, []).append(w.get("unitLevel", 0))
    previous = None
    for region, (enemy, party, gold) in sorted(rows.items()):
        found = levels.get(region) or [0]
        if enemy != (min(found), max(found)):
            errors.append("design table, region %d: enemy levels %d-%d, the waves have %d-%d"
                          % ((region,) + enemy + (min(found), max(found))))
        stages = range(1, len(rules.STAGE_WAVES.get(region, [0])) + 1)
        paid = [first_clear_gold(region, s) for s in stages]
        if gold != (min(paid), max(paid)):
            errors.append("design table, region %d: gold %d-%d, the stages pay %d-%d"
                          % ((region,) + gold + (min(paid), max(paid))))
        if not 1 <= party[0] <= party[1] <= rules.LEVEL_CAP:
            errors.append("design table, region %d: party levels out of order" % region)
        if previous:
            # The endless region is played after the story, by parties that
            # have grown for it since; a story region starts where the last
            # one left the party, or above it where its first stages ask for
            # levels gathered in between.
            if party[0] < previous[1][1] and region != rules.ENDLESS_REGION:
                errors.append("design table, region %d: the party starts below where region %d left it"
                              % (region, region - 1))
            if enemy[0] < previous[0][0]:
                errors.append("design table, region %d: enemies weaker than in region %d" % (region, region - 1))
        previous = (enemy, party)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="folder of the generated tables")
    parser.add_argument("--design", required=True, help="the design table (DESIGN.md)")
    args = parser.parse_args()
    errors = []
    tables = {name: load_table(pathlib.Path(args.data) / (name + ".json"), errors) for name in TABLES}
    errors += rules.check_tables(*(tables[name] for name in TABLES))
    check_design(design_rows(args.design, errors), tables["stageInfoData"], errors)
    for e in errors:
        print("check_data: %s" % e, file=sys.stderr)
    if not errors:
        print("check_data: %s records hold the game's rules and the design table"
              % ", ".join("%s %d" % (name, len(tables[name])) for name in TABLES))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
