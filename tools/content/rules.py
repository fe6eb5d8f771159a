"""What the game requires of its four data tables.

The game looks records up by id and quietly invents an all-zero record (or
"error: <id>" for a text) when one is missing, so a missing or malformed
entry shows up only as a broken unit, item, wave or caption on screen. The
generator refuses to write tables that break these rules, and the test suite
checks the written files against them again.

The constants below are the game's own (its code holds them); the ids are
those the game's screens, battle and save code ask for.
"""

import re

INT32 = (-2**31, 2**31 - 1)

# Waves of each stage, per region 1-14; region 15 is one endless stage whose
# 100 records repeat.
STAGE_WAVES = {
    1: [10, 10, 10, 12, 15],
    2: [10, 10, 15, 15, 15, 20],
    3: [10, 15, 15, 20, 20, 25],
    4: [20, 20, 20, 25, 25, 30],
    5: [20, 25, 30, 30, 40],
    6: [20, 30, 35, 35, 40, 40],
    7: [30, 30, 40, 40, 40, 45, 50],
    8: [30, 30, 40, 40, 50, 50],
    9: [30, 40, 40, 50, 50, 60],
    10: [40, 50, 50, 60, 60, 70],
    11: [40, 50, 60, 70, 70, 80],
    12: [50, 60, 70, 80, 80, 90],
    13: [50, 60, 70, 80, 90, 100],
    14: [50, 60, 70, 80, 90, 100, 100, 100],
}
ENDLESS_REGION = 15
ENDLESS_RECORDS = 100
# Its waves come in blocks of this many, each block a battle of its own.
ENDLESS_BLOCK_WAVES = 10


def endless_level(wave):
    """Enemy level the game uses in the endless region."""
    return 100 * wave + 9900


def wave_key(region, stage, wave):
    return "%d_%d_%03d" % (region, stage, wave)


def all_wave_keys():
    keys = [wave_key(r, s, w)
            for r, counts in STAGE_WAVES.items()
            for s, n in enumerate(counts, 1)
            for w in range(1, n + 1)]
    keys += [wave_key(ENDLESS_REGION, 1, w) for w in range(1, ENDLESS_RECORDS + 1)]
    return keys


# Classes: players 1-25, monsters and bosses 51-96, the meister's machines
# 101-102 and turret 201. Waves may use the first two groups only.
PLAYER_CLASSES = range(1, 26)
MONSTER_CLASSES = range(51, 97)
BOSS_CLASSES = range(89, 97)
CLASS_IDS = list(PLAYER_CLASSES) + list(MONSTER_CLASSES) + [101, 102, 201]
WAVE_CLASSES = set(PLAYER_CLASSES) | set(MONSTER_CLASSES)
# Basic attacks of these classes use magic, so they need a magic stat.
MAGIC_ATTACKERS = {8, 14, 23, 25, 61, 63, 64, 72, 74, 81, 82, 84, 85, 86, 92, 93}
# The new game's party: two soldiers and two archers in a formation of 8,
# and the tutorial waits until all four stand on the board.
STARTING_PARTY = [1, 1, 2, 2]
FIRST_CAPACITY = 8
# The final stage's last wave must hold the final boss (its clear reports
# the game's last achievement).
FINAL_WAVE, FINAL_BOSS = wave_key(14, 8, 100), 96
LEVEL_CAP = 9999

# Items: type x 10000 + number. Weapon numbers map to weapon types through
# the reward groups; number 107 opens the flasks (type 10).
ITEM_COUNTS = {1: 17, 2: 20, 3: 111, 4: 47}
WEAPON_TYPE_RANGES = [
    (1, 31, 1), (32, 57, 2), (58, 63, 3), (64, 69, 4), (70, 75, 5),
    (76, 81, 6), (82, 87, 7), (88, 93, 8), (94, 106, 9), (107, 111, 10),
]
# Runs of items that battle rewards draw from the start up to a point that
# grows with the share of the stage cleared, so each runs weak to strong:
# heads, bodies, each weapon type, accessories. (The mace group also reaches
# the first flask, which cannot be both.)
REWARD_RUNS = [(1, 1, 17), (2, 1, 20)] + [(3, lo, hi) for lo, hi, _ in WEAPON_TYPE_RANGES] + [(4, 1, 47)]
# The gate's item shop lists and the items of the new game's bag.
SHOP_STOCK = [
    *range(10001, 10009), *range(20001, 20009), *range(30001, 30009),
    *range(30032, 30040), 30058, 30059, 30060, 30061, 30064, 30065, 30066, 30067,
    30070, 30071, 30072, 30073, 30076, 30077, 30078, 30079,
    30082, 30083, 30084, 30085, 30088, 30089, 30006, 30091,
    30094, 30095, 30096, 30097, 30098, 30099, 30107, 30108,
]
STARTING_ITEMS = [10001, 20001]
MAX_ITEM_REQLV = LEVEL_CAP - 90 * 10 * 9      # a level-10 copy stays within the cap
PASSIVES = set(range(1, 20)) - {5}            # 5 does nothing; 20 self-destructs
MAX_ITEM_PERCENT = 20                         # defence bonuses are percentages
MAX_ITEM_SPEED = 3


def item_ids():
    return [t * 10000 + n for t, count in ITEM_COUNTS.items() for n in range(1, count + 1)]


def weapon_type(item_id):
    t, n = divmod(item_id, 10000)
    if t != 3:
        return 0
    return next(wt for lo, hi, wt in WEAPON_TYPE_RANGES if lo <= n <= hi)


# The battle board: 24 x 12 tiles, of which the enemy may use columns 0-11.
# A wave's spawn point (x, y) stands on column x + 9 and row y + 4; the
# player's formation holds columns 0-2 and its summons columns 3-5 of rows
# 4-7, so enemies keep off those.
BOARD_ROWS, USABLE_COLUMNS = 12, 12
SPAWN_OFFSET = (9, 4)
PARTY_COLUMNS, PARTY_ROWS = (0, 5), (4, 7)
MAX_WAVE_ENEMIES = 12


def enemy_tile(x, y):
    return x + SPAWN_OFFSET[0], y + SPAWN_OFFSET[1]


def is_free_enemy_tile(x, y):
    col, row = enemy_tile(x, y)
    in_board = 0 <= col < USABLE_COLUMNS and 0 <= row < BOARD_ROWS
    players_area = PARTY_COLUMNS[0] <= col <= PARTY_COLUMNS[1] and PARTY_ROWS[0] <= row <= PARTY_ROWS[1]
    return in_board and not players_area


# Texts: id ranges the game looks up, with what shows them.
TEXT_ID_RANGES = [
    (10001, 10005),  # yes/no captions of every question; the store-review prompt
    (20001, 20155),  # skill names and descriptions, monster skill names
    (21001, 21302),  # item info lines, item/class/region names, gate, shop and hire texts
    (21305, 21309),  # flask names
    (21311, 21324),  # passive descriptions
    (21326, 21341),  # accessory names, passive names and descriptions, pop-up titles, toasts
    (21345, 21348),  # arena refusals, comment and nickname pop-ups
    (21350, 21358),  # arena notices and match labels
    (21360, 21360),  # macros dropped by a folder load
    (21365, 21372),  # arena errors and the entry refill
    (21375, 21375),  # gate vibration switch
    (21376, 21378),  # result or progress not saved; records left out of a loaded save
    (21379, 21379),  # the arena history before the first match
    (21380, 21384),  # arena: the server not answering (hub, lists, details), a match not counted
    (21390, 21390),  # an earlier copy of the save loaded (title notice)
    (30188, 30188),  # credits: the subtitle under the game's name
    (30001, 30122),  # macro code names, formation and option panel texts, rank up
    (30125, 30159),  # title questions, class unlocks, class change, more macro names
    (30161, 30187),  # more macro code names, notices, the epilogue
    (30195, 30195),  # the skill list of a unit without a skill
    (31001, 31030),  # gate message titles
    (31101, 31130),  # gate message bodies
    (32001, 32050),  # hire candidates' speech lines
    (33001, 33019),  # tutorial
    (34001, 34001),  # prologue
    (30410, 30419),  # game-service achievement and leaderboard names
    (40001, 40204),  # random and starting unit names
    (30660, 30662),  # battle pause panel
    (30663, 30666),  # arena points captions, rank share
    (30680, 30681),  # arena: the word while a list loads, no place yet
]

# Texts used as printf formats, with their conversions in order.
TEXT_FORMATS = {
    21001: "d",     # item required level
    21035: "d",     # sell price
    21249: "s",     # skill bound to a class
    21286: "d",     # buy price
    21291: "sd",    # buy equipment? name, price
    21293: "sd",    # buy macro code? name, price
    21294: "sd",    # hire? name, cost
    21295: "ss",    # hired: class, name
    21351: "s",     # account created: nickname
    21353: "dddd",  # matches while away: count, wins, defeats, points
    30111: "d",     # discharge refund
    30112: "d",     # sell total
    30113: "ss",    # skill learned: class, skill
    30122: "dd",    # rank up: old and new capacity
    30131: "s",     # class opened
    30157: "ds",    # change class? price, class
    30173: "d",     # new ether capacity
    30666: "d",     # rank share: top percent
}
# Boxes the screens draw texts in: ((first id, last id), width, height,
# font size), points. Texts that need more lines than fit are refused.
TEXT_BOXES = [
    ((20002, 20140), 224, 80, 12),    # skill description in the skill list
    ((21311, 21324), 224, 100, 12),   # passive description
    ((21334, 21336), 224, 100, 12),
    ((30001, 30107), 126, 48, 14),    # macro code name on a bar
    ((30158, 30172), 126, 48, 14),
    ((30175, 30181), 126, 48, 14),
    ((30183, 30187), 126, 48, 14),
    ((21286, 21297), 330, 150, 18),   # gate toasts and questions
    ((30108, 30131), 330, 150, 18),   # formation, option and title pop-ups
    ((30156, 30157), 330, 150, 18),
    ((30173, 30173), 330, 150, 18),
    ((30195, 30195), 330, 128, 17),   # the skill list's line when it is empty
    ((21358, 21358), 340, 150, 18),   # arena: no entries left (two-button question)
    ((21351, 21351), 320, 250, 18),   # arena notices
    ((21353, 21353), 320, 250, 18),
    ((21352, 21352), 330, 150, 18),   # notices that leave the arena, the match that cannot start
    ((21355, 21355), 330, 150, 18),
    ((21365, 21365), 330, 150, 18),
    ((21371, 21372), 330, 150, 18),
    ((21380, 21382), 480, 60, 22),    # arena hub and list pages: the server not answering
    ((21383, 21383), 460, 60, 18),    # arena: a match not counted, in the points box's place
    ((21384, 21384), 480, 100, 22),   # arena: another player's details not loaded
    ((21340, 21340), 160, 60, 14),    # gate hub: bag full
    ((21375, 21375), 220, 100, 14),   # gate vibration switch
    ((21376, 21377), 330, 150, 16),   # result or progress not saved (toast)
    ((21378, 21378), 330, 150, 18),   # records left out of a loaded save (title notice)
    ((21390, 21390), 330, 150, 18),   # an earlier copy of the save loaded (title notice)
    ((30182, 30182), 220, 86, 14),    # gate bless board
    ((30133, 30155), 400, 170, 14),   # class lock box, under its prefix line
    ((31101, 31130), 500, 370, 16),   # gate message body
    ((32001, 32050), 200, 100, 16),   # hire candidate's speech card
    ((33001, 33002), 750, 160, 18),   # tutorial, wide panel
    ((33003, 33005), 216, 350, 18),   # tutorial, narrow panel
    ((33006, 33011), 750, 160, 18),
    ((33012, 33014), 216, 350, 18),
    ((33015, 33019), 750, 160, 18),
    ((34001, 34001), 1000, 600, 20),  # prologue
    ((30174, 30174), 800, 400, 24),   # epilogue
    ((30660, 30661), 280, 40, 24),    # pause card buttons
    ((30662, 30662), 360, 100, 20),   # pause card retreat question
    ((30663, 30665), 120, 24, 15),    # arena points captions
    ((30666, 30666), 140, 24, 16),    # arena rank share
]
NAME_TEXTS = range(40001, 40205)  # rename keeps 8 UTF-16 units (7 after a CJK first)
COMMENT_TEXT, COMMENT_LIMIT = 21350, 70
LANGUAGES = ("en", "kr", "jp")

_CONVERSION = re.compile(r"%(?:%|[-+ #0]*\d*(?:\.\d+)?[diouxXeEfFgGaAcsp])")


def text_ids():
    return [i for lo, hi in TEXT_ID_RANGES for i in range(lo, hi + 1)]


def conversions(text):
    """printf conversion letters of a text, '%%' left out."""
    return "".join(c[-1] for c in _CONVERSION.findall(text) if c != "%%")


def _glyph_width(ch):
    """Rough advance in ems: CJK and Hangul are square, the rest narrower."""
    return 1.0 if is_cjk(ch) else (0.3 if ch == " " else 0.58)


def text_lines(text, width, size):
    """Lines a label of the given width wraps the text into (words wrap at
    spaces; a CJK run, Hangul too, may break anywhere)."""
    lines = 0
    for paragraph in text.split("\n"):
        used, count = 0.0, 1
        for word in re.findall(r"\S+\s*", paragraph):
            w = sum(_glyph_width(c) for c in word) * size
            if used + w <= width:
                used += w
            elif any(is_cjk(c) for c in word):
                for c in word:  # CJK text breaks between characters
                    cw = _glyph_width(c) * size
                    if used + cw > width:
                        count, used = count + 1, 0.0
                    used += cw
            else:
                count, used = (count + 1, w) if used > 0 else (count, w)
        lines += count
    return lines


def fits(text, width, height, size):
    return text_lines(text, width, size) * size * 1.3 <= height


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


def is_cjk(ch):
    return ord(ch) >= 0x1100


def required_ids():
    """The ids and rules above as plain JSON data, for the game's own test
    that reads the tables through the game's code."""
    return {
        "classes": CLASS_IDS,
        "waveClasses": sorted(WAVE_CLASSES),
        "stageWaves": [STAGE_WAVES[r] for r in sorted(STAGE_WAVES)],
        "endlessRegion": ENDLESS_REGION,
        "endlessWaves": ENDLESS_RECORDS,
        "rewardGroups": [[t * 10000 + lo, t * 10000 + hi] for t, lo, hi in REWARD_RUNS],
        "shopItems": SHOP_STOCK + STARTING_ITEMS,
        "texts": text_ids(),
        "textFormats": {str(tid): f for tid, f in sorted(TEXT_FORMATS.items())},
        "board": {"rows": BOARD_ROWS, "enemyColumns": USABLE_COLUMNS, "spawnOffset": list(SPAWN_OFFSET),
                  "partyColumns": list(PARTY_COLUMNS), "partyRows": list(PARTY_ROWS)},
    }


# Checks over the four tables in their file form (lists of JSON objects).

UNIT_INT_KEYS = ("classid hp att matt range def mdef move speed critical ratio cost "
                 "star_hp star_att star_matt star_def star_mdef star_cri star_speed").split()
UNIT_GROWTH_KEYS = "up_hp up_att up_matt up_def up_mdef up_cri up_speed".split()
ITEM_INT_KEYS = "ItemID ItemType WeaponType ReqLv HP Att Matt Def Mdef Speed SpecialSkill".split()


def _int32(value):
    return isinstance(value, int) and not isinstance(value, bool) and INT32[0] <= value <= INT32[1]


def _table(records, key, wanted, what, errors):
    """Records by key; reports repeated keys, and keys missing from or
    beyond those the game asks for."""
    table = {}
    for r in records:
        if r.get(key) in table:
            errors.append("%s %s is written twice" % (what, r.get(key)))
        table[r.get(key)] = r
    missing = [k for k in wanted if k not in table]
    extra = sorted(set(table) - set(wanted), key=str)
    if missing:
        errors.append("%s ids missing: %s" % (what, _short(missing)))
    if extra:
        errors.append("%s ids the game never asks for: %s" % (what, _short(extra)))
    return table


def _short(items, limit=12):
    items = [str(i) for i in items]
    return ", ".join(items[:limit]) + (" ..." if len(items) > limit else "")


def check_units(records, errors):
    units = _table(records, "classid", CLASS_IDS, "class", errors)
    for cid, u in units.items():
        where = "class %s" % cid
        for k in UNIT_INT_KEYS:
            if not _int32(u.get(k)):
                errors.append("%s: %s is not a 32-bit integer" % (where, k))
        for k in UNIT_GROWTH_KEYS:
            v = u.get(k)
            if not isinstance(v, (int, float)) or isinstance(v, bool):
                errors.append("%s: %s is not a number" % (where, k))
            elif abs(v * 10 - round(v * 10)) > 1e-6:
                errors.append("%s: %s %s is not in tenths (saves keep tenths)" % (where, k, v))
        if not isinstance(u.get("name"), str) or not u.get("name"):
            errors.append("%s: no data name" % where)
        if u.get("def", 0) < 1 or u.get("mdef", 0) < 1:
            errors.append("%s: defence and magic defence must be at least 1" % where)
        if u.get("hp", 0) < 1 or u.get("range", 0) < 1 or u.get("speed", 0) < 1:
            errors.append("%s: hp, range and speed must be at least 1" % where)
        if cid in MAGIC_ATTACKERS and u.get("matt", 0) < 1:
            errors.append("%s: magic attacker without magic attack" % where)
        if cid in PLAYER_CLASSES:
            if u.get("cost", 0) < 1 or u.get("ratio", 0) < 1:
                errors.append("%s: player classes need a cost and a ratio (level-up price, capacity)" % where)
            for k in ("star_hp star_att star_matt star_def star_mdef star_cri star_speed").split():
                if not 0 <= u.get(k, -1) <= 5:
                    errors.append("%s: %s outside 0-5" % (where, k))
    if all(c in units for c in STARTING_PARTY):
        weight = sum(units[c].get("ratio", 0) for c in STARTING_PARTY)
        if weight != FIRST_CAPACITY:
            errors.append("the starting party weighs %d, the first capacity is %d" % (weight, FIRST_CAPACITY))
    return units


def check_items(records, errors):
    items = _table(records, "ItemID", item_ids(), "item", errors)
    for iid, it in items.items():
        where = "item %s" % iid
        for k in ITEM_INT_KEYS:
            if not _int32(it.get(k)):
                errors.append("%s: %s is not a 32-bit integer" % (where, k))
        for k in ("ItemName", "ImageFileName"):
            if not isinstance(it.get(k), str) or not it.get(k):
                errors.append("%s: empty %s" % (where, k))
        if not isinstance(iid, int):
            continue
        if it.get("ItemType") != iid // 10000:
            errors.append("%s: type %s does not match its id" % (where, it.get("ItemType")))
        if it.get("WeaponType") != weapon_type(iid):
            errors.append("%s: weapon type %s, expected %s" % (where, it.get("WeaponType"), weapon_type(iid)))
        if not 0 <= it.get("ReqLv", -1) <= MAX_ITEM_REQLV:
            errors.append("%s: required level outside 0-%d" % (where, MAX_ITEM_REQLV))
        skill = it.get("SpecialSkill", 0)
        if skill and (skill not in PASSIVES or it.get("ItemType") != 4):
            errors.append("%s: passive %s (only 1-19 but 5, on accessories)" % (where, skill))
        for k in ("HP", "Att", "Matt", "Def", "Mdef", "Speed"):
            if it.get(k, 0) < 0:
                errors.append("%s: negative %s" % (where, k))
        if it.get("Def", 0) > MAX_ITEM_PERCENT or it.get("Mdef", 0) > MAX_ITEM_PERCENT:
            errors.append("%s: defence bonus above %d %%" % (where, MAX_ITEM_PERCENT))
        if it.get("Speed", 0) > MAX_ITEM_SPEED:
            errors.append("%s: speed above %d" % (where, MAX_ITEM_SPEED))
        if not any((it.get(k, 0) for k in ("HP", "Att", "Matt", "Def", "Mdef", "Speed", "SpecialSkill"))):
            errors.append("%s: gives nothing" % where)
    for t, lo, hi in REWARD_RUNS:
        levels = [items[t * 10000 + n].get("ReqLv", 0) for n in range(lo, hi + 1) if t * 10000 + n in items]
        if levels != sorted(levels):
            errors.append("reward group of items %d-%d is not ordered weak to strong" % (t * 10000 + lo, t * 10000 + hi))
    missing = [i for i in SHOP_STOCK + STARTING_ITEMS if i not in items]
    if missing:
        errors.append("shop or starting items missing: %s" % _short(missing))
    return items


def check_waves(records, units, errors):
    waves = _table(records, "stageIndex", all_wave_keys(), "wave", errors)
    for key, w in waves.items():
        where = "wave %s" % key
        if not _int32(w.get("unitLevel")) or w.get("unitLevel") < 1:
            errors.append("%s: bad enemy level %r" % (where, w.get("unitLevel")))
        spawns = w.get("posList")
        if not isinstance(spawns, list) or not 1 <= len(spawns) <= MAX_WAVE_ENEMIES:
            errors.append("%s: needs 1-%d enemies" % (where, MAX_WAVE_ENEMIES))
            continue
        taken = set()
        for p in spawns:
            x, y, cid = p.get("tileX"), p.get("tileY"), p.get("classID")
            if not all(_int32(v) for v in (x, y, cid)):
                errors.append("%s: spawn point %r is not three integers" % (where, p))
                continue
            if cid not in WAVE_CLASSES or cid not in units:
                errors.append("%s: class %d is no wave enemy" % (where, cid))
            if not is_free_enemy_tile(x, y):
                errors.append("%s: tile (%d, %d) is not free for enemies" % (where, x, y))
            if (x, y) in taken:
                errors.append("%s: two enemies on tile (%d, %d)" % (where, x, y))
            taken.add((x, y))
    final = waves.get(FINAL_WAVE, {}).get("posList") or []
    if FINAL_BOSS not in [p.get("classID") for p in final]:
        errors.append("the last wave of the last stage lacks the final boss %d" % FINAL_BOSS)
    return waves


def check_texts(records, errors):
    texts = _table(records, "index", text_ids(), "text", errors)
    for tid, t in texts.items():
        where = "text %s" % tid
        if not _int32(tid):
            errors.append("%s: index is not a 32-bit integer" % where)
            continue
        values = [t.get(lang) for lang in LANGUAGES]
        if not all(isinstance(v, str) and v.strip() for v in values):
            errors.append("%s: every language needs a text" % where)
            continue
        wanted = TEXT_FORMATS.get(tid, "")
        for lang, v in zip(LANGUAGES, values):
            # Plain texts are shown as they are: only a bare %d or %s there
            # is a slip (a lone % sign, as in "+20 %", is fine).
            got = conversions(v) if tid in TEXT_FORMATS else "".join(re.findall(r"%([ds])", v))
            if got != wanted:
                errors.append("%s (%s): conversions %r, expected %r" % (where, lang, got, wanted))
            if tid in NAME_TEXTS:
                limit = 7 if is_cjk(v[0]) else 8
                if utf16_units(v) > limit:
                    errors.append("%s (%s): name longer than %d" % (where, lang, limit))
            box = next((b for b in TEXT_BOXES if b[0][0] <= tid <= b[0][1]), None)
            if box and not fits(v, *box[1:]):
                errors.append("%s (%s): does not fit its %dx%d box" % (where, lang, box[1], box[2]))
            if tid == COMMENT_TEXT and utf16_units(v) > COMMENT_LIMIT:
                errors.append("%s (%s): comment longer than %d" % (where, lang, COMMENT_LIMIT))
    return texts


def check_tables(units, items, waves, texts):
    """All rules over the four tables; returns the list of violations."""
    errors = []
    unit_table = check_units(units, errors)
    check_items(items, errors)
    check_waves(waves, unit_table, errors)
    check_texts(texts, errors)
    return errors
