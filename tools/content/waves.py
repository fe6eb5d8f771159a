"""Wave records of every stage, built from the region descriptions.

Deterministic: every wave draws from its own random stream, seeded by its
key, so editing one region leaves the others' waves as they were.
"""

import random
import zlib

import rules

# Tiles (x, y) of the enemy half by preference: melee fill the front column
# first (x 0 faces the player), ranged the back one, bosses the middle.
_ROWS = (1, 2, 0, 3)
_MELEE = [(x, y) for x in (0, 1, 2) for y in _ROWS]
_RANGED = [(x, y) for x in (2, 1, 0) for y in _ROWS]
_BOSS = [(1, 1), (1, 2)] + _MELEE


class _Rng:
    def __init__(self, key):
        self._random = random.Random(zlib.crc32(key.encode("ascii")))

    def below(self, n):
        return min(int(self._random.random() * n), n - 1)

    def weighted(self, weights):
        classes = sorted(weights)
        pick = self._random.random() * sum(weights[c] for c in classes)
        for c in classes:
            pick -= weights[c]
            if pick < 0:
                return c
        return classes[-1]


def _place(members, ranges):
    """Spawn points for the members, bosses first, then melee, then ranged."""
    taken, points = set(), []

    def order(c):
        return 0 if c in rules.BOSS_CLASSES else (1 if ranges[c] == 1 else 2)
    for c in sorted(members, key=order):
        prefs = _BOSS if order(c) == 0 else (_MELEE if order(c) == 1 else _RANGED)
        tile = next(t for t in prefs if t not in taken)
        taken.add(tile)
        points.append({"tileX": tile[0], "tileY": tile[1], "classID": c})
    return points


def _crowd(key, crowd, wave, waves):
    """Enemies in a wave: rising through the stage with a little jitter; the
    stage's last wave is full."""
    fewest, most = crowd
    if wave == waves:
        return most
    rising = fewest + (most - fewest) * (wave - 1) / max(waves - 1, 1)
    jitter = _Rng(key + "/crowd").below(3) - 1
    return max(fewest, min(most, round(rising) + jitter))


def _members(key, crowd, mix, head):
    """The wave's heads, then draws from the mix up to the crowd size."""
    rng = _Rng(key)
    members = list(head)
    while len(members) < min(crowd, rules.MAX_WAVE_ENEMIES):
        members.append(rng.weighted(mix))
    return members


def _as_list(leader):
    return list(leader) if isinstance(leader, (tuple, list)) else [leader]


def _mix_at(region, stage):
    mix = dict(region["mix"])
    for first, added in sorted(region.get("joins", {}).items()):
        if stage >= first:
            mix.update(added)
    return mix


def region_waves(region, ranges):
    """Records of one region 1-14."""
    counts = rules.STAGE_WAVES[region["region"]]
    first, last = region["levels"]
    total = sum(counts)
    records, done = [], 0
    for stage, waves in enumerate(counts, 1):
        mix = _mix_at(region, stage)
        for wave in range(1, waves + 1):
            key = rules.wave_key(region["region"], stage, wave)
            level = round(first + (last - first) * done / (total - 1))
            done += 1
            head = []
            if wave == waves:
                head = _as_list(region["leaders"][stage - 1])
            elif wave % 5 == 0 and region.get("elite"):
                head = [region["elite"]]
            size = _crowd(key, region.get("stage_crowds", {}).get(stage, region["crowd"]), wave, waves)
            records.append({"stageIndex": key, "unitLevel": level,
                            "posList": _place(_members(key, size, mix, head), ranges)})
    return records


def endless_waves(endless, regions, ranges):
    """The 100 repeating records of the endless region, in blocks of ten: a
    block's last record is headed by its bosses, its fifth by its elites."""
    by_number = {r["region"]: r for r in regions}
    records = []
    for wave in range(1, rules.ENDLESS_RECORDS + 1):
        key = rules.wave_key(rules.ENDLESS_REGION, 1, wave)
        source = by_number[min(len(regions), 1 + (wave - 1) // endless["waves_per_region"])]
        block, place = divmod(wave - 1, rules.ENDLESS_BLOCK_WAVES)
        head = []
        if place == rules.ENDLESS_BLOCK_WAVES - 1:
            head = _as_list(endless["bosses"][block])
        elif place == 4 and endless["elites"][block]:
            head = _as_list(endless["elites"][block])
        size = _crowd(key, endless["crowd"], place + 1, rules.ENDLESS_BLOCK_WAVES)
        mix = _mix_at(source, len(rules.STAGE_WAVES[source["region"]]))
        records.append({"stageIndex": key, "unitLevel": rules.endless_level(wave),
                        "posList": _place(_members(key, size, mix, head), ranges)})
    return records


def all_waves(regions, endless, ranges):
    """Every wave record; ranges maps a class id to its attack range."""
    records = []
    for region in regions:
        records += region_waves(region, ranges)
    return records + endless_waves(endless, regions, ranges)
