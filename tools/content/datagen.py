#!/usr/bin/env python3
"""Builds the game's four data tables from the sources in content/data.

    datagen.py --data content/data --out <resources>/data [--ids <file>]

Writes unitParam.json, itemList.json, stageInfoData.json and
localString.json, each a JSON array sorted by key, and with --ids the ids the
game asks for (rules.py) for the game's tests. Nothing is written when a
source breaks a rule of the game; the errors go to stderr and the exit
status is 1, which fails the build.
"""

import argparse
import json
import os
import pathlib
import sys

# The build runs this from the source tree: leave no bytecode caches there.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import rules  # noqa: E402
import sources  # noqa: E402
import waves  # noqa: E402

GROWTH = {"up_hp": "up_hp", "up_att": "up_att", "up_matt": "up_matt", "up_def": "up_def",
          "up_mdef": "up_mdef", "up_cri": "up_cri", "up_spd": "up_speed"}
STARS = {"*hp": "star_hp", "*att": "star_att", "*matt": "star_matt", "*def": "star_def",
         "*mdef": "star_mdef", "*cri": "star_cri", "*spd": "star_speed"}
BASE = {"hp": "hp", "att": "att", "matt": "matt", "rng": "range", "def": "def", "mdef": "mdef",
        "mv": "move", "spd": "speed", "cri": "critical", "ratio": "ratio", "cost": "cost"}
ITEM_PARTS = {1: "head", 2: "body", 3: "weapon", 4: "acc"}
# Where an item's name text lies: (type, first number, last number, text of number 1).
ITEM_NAME_TEXTS = [(1, 1, 17, 21041), (2, 1, 20, 21058), (3, 1, 106, 21078), (3, 107, 111, 21305),
                   (4, 1, 40, 21184), (4, 41, 42, 21300), (4, 43, 47, 21326)]


def unit_records(classes):
    records = []
    for table, grows in ((classes["PLAYER_CLASSES"], True), (classes["MONSTERS"], False)):
        for row in sources.parse_table(table, "classes.py"):
            r = {"classid": row["id"]}
            r.update({key: row[col] for col, key in BASE.items()})
            r.update({key: float(row[col]) if grows else 0.0 for col, key in GROWTH.items()})
            r.update({key: row[col] if grows else 0 for col, key in STARS.items()})
            r["name"] = row["key"]
            records.append(r)
    return records


def item_name_text(item_id):
    t, n = divmod(item_id, 10000)
    for kind, lo, hi, first in ITEM_NAME_TEXTS:
        if kind == t and lo <= n <= hi:
            return first + n - lo
    return None


def item_records(items, texts):
    records = []
    for row in sources.parse_table(items["ITEMS"], "items.py"):
        iid = row["id"]
        t, n = divmod(iid, 10000)
        # The data name is the English name (the game shows it only where a
        # number has no name text).
        name = texts.get(item_name_text(iid), ("%s %d" % (ITEM_PARTS.get(t, "item"), n),))[0]
        records.append({
            "ItemID": iid, "ItemType": t, "WeaponType": rules.weapon_type(iid),
            "ReqLv": row["reqlv"], "HP": row["hp"], "Att": row["att"], "Matt": row["matt"],
            "Def": row["def"], "Mdef": row["mdef"], "Speed": row["spd"], "SpecialSkill": row["skill"],
            "ItemName": name, "ImageFileName": "item_%d.png" % iid})
    return records


def text_records(texts):
    return [{"index": tid, "en": en, "kr": kr, "jp": jp} for tid, (en, kr, jp) in texts.items()]


def build(data_dir):
    """The four tables (lists of records, sorted by key) and the rule violations."""
    classes = sources.load_module(data_dir, "classes")
    items = sources.load_module(data_dir, "items")
    regions = sources.load_module(data_dir, "regions")
    texts = sources.load_texts(data_dir)
    units = unit_records(classes)
    ranges = {u["classid"]: u["range"] for u in units}
    tables = {
        "unitParam": sorted(units, key=lambda r: r["classid"]),
        "itemList": sorted(item_records(items, texts), key=lambda r: r["ItemID"]),
        "stageInfoData": sorted(waves.all_waves(regions["REGIONS"], regions["ENDLESS"], ranges),
                                key=lambda r: [int(n) for n in r["stageIndex"].split("_")]),
        "localString": sorted(text_records(texts), key=lambda r: r["index"]),
    }
    errors = rules.check_tables(tables["unitParam"], tables["itemList"],
                                tables["stageInfoData"], tables["localString"])
    return tables, errors


def write_file(path, text):
    """Through a temporary file, so a failed run never leaves half a file."""
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_suffix(".tmp")
    tmp.write_text(text, encoding="utf-8")
    os.replace(tmp, path)


def write_json(path, records):
    """One record per line."""
    lines = ",\n".join(json.dumps(r, ensure_ascii=False, separators=(",", ":")) for r in records)
    write_file(path, "[\n" + lines + "\n]\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="folder of the sources")
    parser.add_argument("--out", required=True, help="folder the tables are written to")
    parser.add_argument("--ids", help="file the required ids are written to")
    args = parser.parse_args()
    try:
        tables, errors = build(args.data)
    except sources.SourceError as e:
        errors = [str(e)]
    if errors:
        for e in errors:
            print("datagen: %s" % e, file=sys.stderr)
        return 1
    for name, records in tables.items():
        write_json(pathlib.Path(args.out) / (name + ".json"), records)
    if args.ids:
        write_file(pathlib.Path(args.ids), json.dumps(rules.required_ids()) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
