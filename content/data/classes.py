# Class statistics: one row per class id, turned into data/unitParam.json.
#
# Values are a level-1 unit's base. The game adds per overall level L:
# HP +8.775 L, attack and magic +0.475 L (only when the base is at least 1),
# defence and magic defence +0.045 L (only when at least 1). A player unit
# also gains its class's growth (up_*) at each level-up; growth is saved in
# tenths, so every growth value here is a multiple of 0.1. The growth of hit
# points, attack and magic outpaces the monsters' fixed gain per level, so a
# party at the design table's level (DESIGN.md) wins its stages; each
# region's monsters (and its boss) are scaled against it. `ostrevan-sim
# sweep` checks the curve; retune both together.
#
# Columns: hp att matt: base hit points, attack, magic attack (heals and
# magic spells use magic, so every caster needs some). rng: attack range in
# tiles (90 px each). def mdef: defence and magic defence, at least 1 (the
# damage reduction takes their logarithm). mv: movement value (shown only).
# spd: speed, 5-12 (faster walking, attacks and cooldowns; dodge from 14).
# cri: critical value (chance cri/3000). ratio: weight against the
# formation capacity and the grade in battle (enemies of a higher grade
# resist more); soldier + archer must total 4, so the four starting units
# fill the first capacity of 8. cost: base price (level-up price grows from
# it; hire price is 124 x cost, discharge refund 10 x the grown cost).
# The class page shows the seven star ratings (0-5).

# Player classes 1-25, by tier (ratio): the soldier and archer start every
# unit; later classes open by levelling earlier ones.
PLAYER_CLASSES = """
# id key            hp att matt rng def mdef mv spd cri ratio cost  up_hp up_att up_matt up_def up_mdef up_cri up_spd  *hp *att *matt *def *mdef *cri *spd
# Front line of the first parties: sturdy, cheap, learns a strong strike.
1  soldier         160  20   0   1   8   4  2   8   60   2   10   18.0  3.6  0.0  0.2  0.1  0.1  0.0    3  2  0  3  2  1  2
# Cheap ranged damage from behind the soldiers.
2  archer          110  18   0   3   4   4  2   8   90   2   10   12.0  4.2  0.0  0.1  0.1  0.2  0.0    2  3  0  1  1  2  2
# Long range; stuns and silences casters from afar.
3  scout           120  20   0   4   5   5  2   9  120   3   20   13.5  4.5  0.0  0.1  0.1  0.2  0.0    2  3  0  1  1  2  3
# Fast melee with high critical; blinds, steals coins, charms.
4  thief           130  24   0   1   5   5  2  11  240   3   20   13.5  4.8  0.0  0.1  0.1  0.4  0.0    2  3  0  1  1  4  4
# First healer; gathers ether for the party's skills.
5  healer          120  12  20   2   4   8  2   8   30   3   20   13.5  1.8  4.2  0.1  0.3  0.0  0.0    2  1  3  1  3  0  2
# Heavy melee; knocks enemies back and raises the party's defence.
6  warrior         200  26   0   1  10   5  2   8   90   3   20   22.5  4.8  0.0  0.3  0.1  0.1  0.0    4  3  0  3  1  1  2
# Precise long-range killer: head shots and raised attack levels.
7  sniper          130  30   0   5   5   5  2   8  300   4   40   13.5  6.0  0.0  0.1  0.1  0.5  0.0    2  4  0  1  1  5  2
# First magic attacker: fire, lightning, frost and the fire wall.
8  sorcerer        120  10  32   3   4  10  2   8   60   4   40   12.0  1.2  6.6  0.1  0.3  0.1  0.0    2  1  4  1  3  1  2
# Tank that reflects enemy attacks (taunt) and charges.
9  knight          260  32   0   1  14   8  2   9  120   5   70   27.0  6.0  0.0  0.4  0.2  0.1  0.0    4  3  0  4  2  1  3
# Evasive assassin-in-training: throwing knives, invisibility.
10 ninja           170  34   0   1   7   6  2  12  360   4   40   16.5  6.6  0.0  0.1  0.1  0.5  0.1    2  3  0  1  1  5  5
# Support: bottles that raise attack, defence and speed.
11 alchemist       150  22  24   3   6   8  2   8   60   4   40   15.0  3.6  4.2  0.2  0.2  0.1  0.0    2  2  3  2  2  1  2
# Taunting tank with a whirling strike.
12 templeKnight    300  30  10   1  16  12  2   8   90   5   70   30.0  5.4  1.8  0.5  0.3  0.1  0.0    5  3  1  4  3  1  2
# Artillery: poison and fire shells, carpet bombing.
13 cannoneer       180  40   0   4   8   6  2   7  150   5   70   16.5  7.8  0.0  0.2  0.1  0.3  0.0    3  4  0  2  1  2  1
# Raises the fallen as skeletons and zombies; corpse explosions.
14 necromancer     160  12  40   3   6  14  2   8   60   5   70   15.0  1.2  7.8  0.1  0.4  0.1  0.0    2  1  4  1  3  1  2
# Dark melee that drains blood and burns with magic flames.
15 nightmare       280  40  30   1  12  10  2  10  180   6  110   27.0  7.8  5.4  0.3  0.3  0.3  0.0    4  4  3  3  2  2  3
# Top melee damage: warp strikes and knife fans.
16 assassin        220  46   0   1   9   8  2  12  450   6  110   19.5  9.0  0.0  0.2  0.2  0.6  0.1    3  5  0  2  2  5  5
# Full healer: heals, cures, shields and resurrection.
17 cleric          200  16  40   2   8  16  2   8   60   5   70   19.5  2.4  7.8  0.2  0.5  0.1  0.0    3  1  4  2  4  1  2
# Holy tank: turns undead and blesses the party.
18 paladin         340  38  20   1  18  14  2   9  120   6  110   33.0  7.2  3.6  0.5  0.4  0.1  0.0    5  4  2  4  3  1  3
# Engineer: mines, turrets, battle machines, castle-machine form.
19 meister         240  48   0   4  10   8  2   8  240   7  160   21.0  9.6  0.0  0.3  0.2  0.4  0.0    3  5  0  2  2  3  2
# Calls spirit beasts that heal, freeze, strike and burn the field.
20 summoner        200  14  50   3   8  16  2   8   90   6  110   18.0  1.8  9.6  0.2  0.5  0.1  0.0    3  1  5  2  4  1  2
# Lancer of light: leap strike and the shining line.
21 holyKnight      400  48  36   1  22  18  2   9  150   7  160   37.5  9.0  6.6  0.6  0.5  0.2  0.0    5  4  3  5  4  2  3
# Lancer of shadow: pulls enemies in, calls hurricanes.
22 shadowKnight    360  56  30   1  16  14  2  11  360   7  160   31.5 10.8  6.0  0.4  0.4  0.5  0.1    4  5  3  3  3  4  4
# Mass healer and reviver with a strong charm.
23 priest          240  16  58   3  10  20  2   8   90   6  110   21.0  1.8 10.8  0.3  0.6  0.1  0.0    3  1  5  2  5  1  2
# The last wall: death blows, shields for all, shadow copies.
24 royalGuard      500  56  20   1  28  22  2   9  150   8  220   45.0 10.2  3.0  0.8  0.6  0.2  0.0    5  5  2  5  5  2  3
# Earthquake, prominences and meteors on the whole field.
25 wizard          220  14  72   4  10  22  2   8  120   8  220   19.5  1.8 13.2  0.3  0.6  0.2  0.0    3  1  5  2  5  2  2
"""

# Monsters and bosses of the waves (51-96), and the units skills create
# (machines 101 and 102, turret 201). They never level up, so they have no
# growth or stars; their base is set against the party the design table
# expects in the region they first appear in (noted per row), and the wave
# level adds the rest. From region 9 on the wave levels run well above the
# party's, so the level carries most of a monster's strength there and the
# bases stay small; the bosses' skills (summons, freezes, gravity) weigh
# more than their statistics. Those whose basic attack or skills are magic
# (spells, breaths, drains, heals) have magic.
MONSTERS = """
# id key                hp     att  matt rng def mdef mv spd cri ratio cost
# Region 1: plains vermin, weak enough that the new game's party (two
# soldiers and two archers at level 1) wins its first stage at the first try.
51 goblin               55      7     0   1   3   3  2   8   60   1   10
52 gremlin              42      9     0   1   3   3  2  10  120   1   10
53 bat                  32      7     7   1   2   3  3  11   90   1   10
# Region 3: the crypts' undead.
54 skeleton            152     36     0   1   7   4  2   8   60   2   20
55 bowSkeleton         123     36     0   3   4   4  2   8   90   2   20
56 armorSkeleton       228     33     0   1  11   4  1   7   60   3   30
# Region 2: swamp creatures.
57 beezMan              39     11     0   2   3   3  3  10   90   2   20
58 tentacles            63     10     0   2   4   3  1   6   60   2   20
59 zombie               77     10     0   1   3   3  1   6   30   2   20
# Region 4: a machine that explodes when destroyed.
60 battleMachine_red   319     68     0   1  11   6  1   7   60   3   30
# Region 5: cliff fliers.
61 lilith              122     38    38   3   8  13  3   9   90   3   30
62 harpy               109     35    35   1   8   8  3  11  120   3   30
# Region 7: temple guardians.
63 devilMan            192     55    55   3  18  23  3   9  120   4   40
64 cyclops             384     65    65   3  22  23  1   7   90   5   50
65 medusa              230     55     0   2  18  14  2   8  120   5   50
# Region 6: desert beasts.
66 warLion             201     48     0   1  14  11  3  10  180   4   40
67 warWolf             155     44     0   1  11  11  3  12  180   3   30
# Region 10: frost.
68 snowMan             526     87    87   1  48  32  1   6   60   5   50
# Region 4: bomb thrower.
69 bombMan             206     68     0   4   6   6  2   7   90   3   30
# Region 11: spirits of the keep.
70 bodach              908    200     0   1  52  41  2   9  120   5   50
# Region 5: stone flier.
71 gargoyle            178     21     0   1  16   8  2   9   90   4   40
# Region 12: storm spirit.
72 hurricano            55     13    13   3  66  85  3  10  120   6   60
# Region 11: drains blood and calls bats.
73 vampire             702    172   172   1  52  41  3  10  240   6   60
# Region 10: frost druid who raises the dead.
74 druid               329     87    87   3  40  52  2   8   60   5   50
# Region 6: poison tail, death blows.
75 scolpion            171     48     0   1  20  11  2   9  240   4   40
# Region 9: archer-horse.
76 kentauros           704    159     0   2  31  40  3  11  180   5   50
# Region 10: confuses the whole party.
77 manticore           142     25     0   1  48  32  2   9  180   6   60
# Region 8: living fire (healed by burning ground).
78 volcano             766    122   122   1  28  19  1   6   60   5   50
# Region 9: shield-bearing fighter.
79 gladiator           754    159     0   1  43  25  2   9  240   5   50
# Region 9: giant who regenerates.
80 gigantes            906    111   111   2  46  40  1   7  120   7   70
# Region 8: fire lizard.
81 salamander        1134    272   272   3  24  31  2   9   90   5   50
# Region 12: lightning bird.
82 cockatrice           55      8     8   2  66  85  3  10  120   6   60
# Region 8: earthquake beast.
83 behemoth            568     70    70   1  38  19  1   7  120   7   70
# Region 13: dragons and their kin.
84 chimera            1895    302   302   3 100 108  3   9  150   7   70
85 redDragon          2085     82    82   3 108 108  3   9  150   8   80
# Region 12: earth dragon (also summoned by the giant earth dragon).
86 earthDragon         183     24    24   3 105  85  2   8  120   8   80
# Region 1 and 2 leaders (also summoned by their giant kin).
87 spider             1500    126     0   1   3   3  2   8   90   3   30
88 turtle             8686    610     0   1   8   3  1   6   60   3   30
# Bosses, each the last enemy of one region (tier in brackets): giant
# spider [4], giant turtle [5], giant scolpion [6; with a medusa, also the
# sunken temple's, 7], giant red dragon [13], giant earth dragon [12], bone
# dragon [3], Francia [11], meteor dragon [14]. The meteor dragon is frail
# on purpose: its poison confuses the whole party, which then strikes
# itself, so the fight is a race to kill it between two poisons, and a
# sturdier dragon only made the story's end a coin toss at any level.
89 giantSpider        28042     10     0   1  18  18  2   8  120  12  120
90 giantTurtle       161508     52     0   1  24  24  1   6   90  12  120
91 giantScolpion     192465     88     0   1  31  31  2   8  240  13  130
92 giantRedDragon    120406    226   226   3 170 170  2   8  150  18  180
93 giantEarthDragon  172840    326   326   3 135 135  2   7  150  17  170
94 boneDragon         45132     93     0   2  15  15  2   7   90  11  110
95 francia            20200    152   152   3 108 108  2   9  300  16  160
96 meteorDragon        1000     90    90   3  60  60  2   8  300  20  200
# Created by the meister's skills at the meister's class level: the battle
# machine, the castle-machine form and the turret.
101 battleMachine       400     60     0   1  20  10  1   8   90   5   50
102 castleMachine       600     80     0   2  30  20  1   7   90   6   60
201 turret              200     50     0   4  10  10  0   8  120   3   30
"""
