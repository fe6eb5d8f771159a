# Regions and their enemies, turned into the wave records of
# data/stageInfoData.json (one record per wave of every stage).
#
# Per region:
#   levels  (first, last): enemy level of the region's first and last wave;
#           the waves in between (stage after stage) climb evenly, so each
#           stage starts where the one before ended. Monster skills wake up
#           at level 10 (summons) and 35 (breaths, storms and the like).
#   crowd   (fewest, most) enemies in a wave: a stage's first wave has the
#           fewest, its last the most (at most 12: the battle stops some
#           summons at 16 units alive). Waves do not heal the party between
#           them, so long stages keep their crowds small; `ostrevan-sim
#           sweep` checks each region against the design curve.
#   stage_crowds {stage: (fewest, most)}: a stage's own crowd instead.
#   mix     {class: weight} drawn for the crowd; player classes (1-25) are
#           rival mercenaries, tinted orange.
#   joins   {stage: {class: weight}}: added to the mix from that stage on.
#   elite   one extra enemy of this class in every fifth wave.
#   leaders per stage, the class (or classes) heading its last wave; the
#           last stage's leader is the region's boss.
# The generator places enemies on the free tiles of the enemy half of the
# board: melee in front, ranged behind, bosses in the middle.

REGIONS = [
    # The first battle is fought as the tutorial leaves the party; the boss
    # stage sends stragglers one at a time and then the spider with a goblin
    # and a bat, so that the tutorial's party, levelled to the design
    # table's level with no weapon, wins it as it wins the region's others.
    dict(region=1, levels=(1, 12), crowd=(2, 4),  # open fields near the capital
         stage_crowds={1: (2, 3), 5: (1, 1)},
         mix={51: 4, 52: 3, 53: 3},
         joins={2: {1: 1}, 3: {2: 1}},
         elite=None,
         leaders=[52, 1, 2, 51, (87, 51, 53)]),
    dict(region=2, levels=(10, 35), crowd=(2, 5),  # swamp forest
         mix={57: 3, 58: 2, 59: 3, 51: 2, 53: 2},
         joins={2: {3: 2}, 4: {4: 2}},
         elite=58,
         leaders=[59, 57, 3, 58, 4, 88]),
    dict(region=3, levels=(30, 70), crowd=(3, 5),  # crypts of the undead
         mix={54: 4, 59: 3, 53: 2, 55: 2},
         joins={2: {56: 2}, 4: {8: 2}, 5: {5: 1}},
         elite=56,
         leaders=[55, 56, 8, 56, 55, 94]),
    dict(region=4, levels=(60, 120), crowd=(2, 4),  # spider chasm and its bombers
         mix={87: 3, 69: 3, 52: 2, 53: 2, 54: 1},
         joins={2: {60: 2}, 3: {6: 2}, 5: {5: 1}},
         elite=60,
         leaders=[87, 69, 60, 6, 87, 89]),
    dict(region=5, levels=(110, 190), crowd=(2, 5),  # sea cliffs of the fliers
         mix={62: 4, 71: 3, 57: 2},
         joins={2: {61: 2}},
         elite=61,
         leaders=[62, 71, 61, 62, 90]),
    dict(region=6, levels=(170, 280), crowd=(2, 5),  # red desert
         mix={75: 4, 67: 3, 66: 2, 69: 2},
         joins={2: {7: 2}, 4: {10: 2}, 5: {60: 1}},
         elite=66,
         leaders=[67, 66, 75, 10, 66, 91]),
    dict(region=7, levels=(250, 400), crowd=(1, 5),  # sunken temple
         mix={58: 3, 63: 3, 65: 2, 56: 2},
         joins={2: {64: 1}, 3: {11: 2}, 5: {9: 2}},
         elite=64,
         leaders=[63, 65, 64, 63, 65, 64, (91, 65)]),
    dict(region=8, levels=(350, 540), crowd=(1, 2),  # burning wastes
         mix={78: 3, 81: 3, 69: 2, 60: 2},
         joins={},
         elite=81,
         leaders=[81, 78, 83, 13, 78, (83, 78)]),
    dict(region=9, levels=(480, 640), crowd=(2, 4),  # wild steppe
         mix={76: 3, 79: 3, 66: 2, 67: 2},
         joins={2: {16: 2}, 4: {15: 1}, 5: {14: 1}},
         elite=79,
         leaders=[76, 79, 80, 76, 79, (80, 76)]),
    dict(region=10, levels=(580, 710), crowd=(2, 4),  # frozen north
         mix={68: 3, 74: 3, 67: 2, 53: 2},
         joins={3: {77: 1}},
         elite=77,
         leaders=[68, 74, 77, 68, 74, (77, 77)]),
    dict(region=11, levels=(640, 760), crowd=(2, 5),  # the witch's keep
         mix={73: 3, 70: 3, 63: 2, 61: 2, 54: 2},
         joins={2: {15: 2}, 4: {22: 1}, 5: {18: 1}},
         elite=73,
         leaders=[70, 73, 70, 73, 22, 95]),
    dict(region=12, levels=(640, 690), crowd=(1, 1),  # storm peaks
         mix={72: 2, 71: 6, 86: 1},
         # The 90-wave last stage is a march of single foes with no healing
         # between them: an earth dragon every fifth wave wore a party down
         # to a coin toss before the boss, so the dragons come by the draw.
         joins={6: {86: 2}},
         elite=71,
         leaders=[72, 82, 86, 72, 86, 93]),
    dict(region=13, levels=(690, 760), crowd=(1, 3),  # dragon marches
         mix={85: 2, 86: 3},
         joins={2: {18: 2}, 3: {23: 1}, 5: {25: 1}},
         elite=85,
         leaders=[85, 86, 85, 86, 85, 92]),
    dict(region=14, levels=(720, 760), crowd=(1, 1),  # the fallen capital
         mix={85: 2, 86: 2, 73: 1},
         joins={3: {72: 1}, 5: {82: 1}},
         elite=85,
         leaders=[85, 86, 85, (83, 80), 93, 92, 95, 96]),
]

# Region 15: one endless stage of 100 wave records that repeat (wave 101
# reads record 1 again). The game sets every enemy's level there itself
# (100 x wave + 9900); the records carry that level for reference. Each
# record takes the mix of an earlier region (seven records per region, in
# order). The records come in blocks of ten (a battle each): a block's
# tenth record adds its bosses, its fifth its elites (None: no one extra).
# Bigger crowds and bosses alone do not stop a party at the level cap, but
# Francia's allure turns its strongest units against it: from the seventh
# block she comes in growing numbers, so such a party falls between
# records 70 and 95; one at the region's first level mostly falls at the
# bone dragon (record 30).
ENDLESS = dict(region=15, crowd=(8, 12), waves_per_region=7,
               elites=[None, None, None, None, None, None, None,
                       (95, 95), (95, 95, 95), (95, 95, 95, 95, 95)],
               bosses=[87, 88, 94, 89, 90, 91, (95, 91), (93, 95, 95, 95), (92, 95, 95, 95),
                       (96, 95, 95, 95, 95, 95)])
