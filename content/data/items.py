# Item bases: one row per item id, turned into data/itemList.json.
#
# An id is type x 10000 + number (type 1 head, 2 body, 3 weapon,
# 4 accessory). The table holds level-1 values; the game grows equipment
# with its level L (2-10, from the shops and battle rewards): every bonus
# that is at least 1 gains HP 220 (L-1) (360 on bodies), attack 70 (L-1),
# magic 65 (L-1), defence and magic defence L, and from level 6 on x(1 +
# 0.15 (L-5)); the required level becomes reqlv + 90 L (L-1), so reqlv stays
# at most 1899 (level 10 then needs at most 9999, the level cap).
#
# Columns: reqlv: overall unit level needed. hp att matt: bonuses. def mdef:
# percent taken off incoming physical and magic damage (small on purpose:
# all worn items together are capped at 95 %). spd: speed (priced at 725
# gold a point, so 0-3). skill: passive skill (accessories only, since only
# the accessory's passive counts reliably): 1 counter, 2 magic block,
# 3 regeneration, 4 earthquake-proof, 6 healed by burning ground, 7 skills
# pierce defence, 8 ether generation, 9 critical +20 %, 10 taunt and
# reflect, 11 immune to death blows, 12 resists charm, 13 double ether,
# 14 double heals received, 15 double buff time, 16 more item drops,
# 17 HP +20 %, 18 attack +20 %, 19 magic +20 %. (5 does nothing; 20 is the
# mad machine's self-destruct.)
#
# Rewards draw a number from the start of each group up to a point that
# grows with how much of the stage was cleared, so every group runs from
# weak to strong: reqlv never falls within a group. The weapon type follows
# from the number (the groups below name it). Names are texts (item name
# texts, in the same order); the icon is "<part>_<number>.png".
#
# The gate's item shop sells the same items in every region (the first eight
# heads, bodies, swords and staves, the first four of each smaller weapon
# group, maces 1-6 and flasks 1-2); only their item level rises with the
# region, and region 1 sells level 1. So these need at most level 12, what
# the first stage's gold buys a party, and each list starts with one a new
# unit can wear: their later worth comes from the item level. The items
# after them in each group start where the rewards' strong end begins.

ITEMS = """
# Heads 1-17 (rewards: group 1; shop list 0 sells 1-8). Every third is a
# magic hat: less HP, some magic and magic defence.
# id      reqlv    hp   att  matt def mdef spd skill
10001         1    10     0     0   1    0   0     0
10002         2    11     0     0   1    0   0     0
10003         3    10     0     3   0    1   0     0
10004         5    13     0     0   1    0   0     0
10005         7    15     0     0   1    0   0     0
10006         8    12     0     5   0    1   0     0
10007        10    18     0     0   1    0   0     0
10008        12    20     0     0   1    0   0     0
10009       360   114     0    40   0    2   0     0
10010       470   221     0     0   2    1   0     0
10011       605   282     0     0   3    1   0     0
10012       770   237     0    81   1    4   0     0
10013       965   444     0     0   4    2   0     0
10014      1190   545     0     0   4    2   0     0
10015      1425   433     0   146   3    6   0     0
10016      1660   757     0     0   6    4   0     0
10017      1850   842     0     0   7    4   0     0

# Bodies 1-20 (rewards: group 2; shop list 1 sells 1-8). Every fourth is a
# robe: less HP and defence, more magic defence and some magic.
# id      reqlv    hp   att  matt def mdef spd skill
20001         1    20     0     0   2    1   0     0
20002         2    22     0     0   2    1   0     0
20003         4    25     0     0   2    1   0     0
20004         5    20     0     4   1    2   0     0
20005         7    30     0     0   2    1   0     0
20006         8    33     0     0   2    1   0     0
20007        10    36     0     0   2    1   0     0
20008        12    30     0     6   1    2   0     0
20009       250   220     0     0   3    1   0     0
20010       320   276     0     0   3    2   0     0
20011       400   340     0     0   3    2   0     0
20012       500   289     0    65   2    4   0     0
20013       620   516     0     0   4    3   0     0
20014       760   628     0     0   5    3   0     0
20015       920   756     0     0   6    4   0     0
20016      1100   619     0   137   3    7   0     0
20017      1300  1060     0     0   7    5   0     0
20018      1500  1220     0     0   8    6   0     0
20019      1700  1380     0     0   9    6   0     0
20020      1850  1031     0   227   5   11   0     0

# Swords, weapon type 1: soldier, thief, warrior, ninja, nightmare, assassin,
# paladin, meister, shadow knight (rewards: group 3).
# id      reqlv    hp   att  matt def mdef spd skill
30001         1     0     8     0   0    0   0     0
30002         2     0     9     0   0    0   0     0
30003         4     0    10     0   0    0   0     0
30004         5     0    11     0   0    0   0     0
30005         7     3    12     0   0    0   0     0
30006         8     0    12     0   0    0   1     0
30007        10     0    14     4   0    0   0     0
30008        12     0    16     0   0    0   0     0
30009       105     0    29     0   0    0   0     0
30010       130    26    34     0   0    0   0     0
30011       155     0    39     0   0    0   0     0
30012       190     0    46     0   0    0   1     0
30013       225     0    53     0   0    0   0     0
30014       265     0    61    25   0    0   0     0
30015       310    62    70     0   0    0   0     0
30016       360     0    80     0   0    0   0     0
30017       415     0    91     0   0    0   0     0
30018       475     0   103     0   0    0   1     0
30019       550     0   118     0   0    0   0     0
30020       625   125   133     0   0    0   0     0
30021       715     0   151    61   0    0   0     0
30022       810     0   170     0   0    0   0     0
30023       910     0   190     0   0    0   0     0
30024      1020     0   212     0   0    0   1     0
30025      1140   228   236     0   0    0   0     0
30026      1265     0   261     0   0    0   0     0
30027      1395     0   287     0   0    0   0     0
30028      1520     0   312   125   0    0   0     0
30029      1645     0   337     0   0    0   0     0
30030      1755   351   359     0   0    0   1     0
30031      1850     0   378     0   0    0   0     0

# Staves, weapon type 2: healer, sorcerer, necromancer, cleric, summoner,
# priest, wizard (rewards: group 4).
# id      reqlv    hp   att  matt def mdef spd skill
30032         1     0     2     8   0    0   0     0
30033         2     0     2     9   0    0   0     0
30034         4     0     2    10   0    1   0     0
30035         5     0     3    11   0    0   0     0
30036         7     0     3    12   0    0   0     0
30037         8     0     3    13   0    1   0     0
30038        10     0     4    14   0    0   0     0
30039        12     0     4    16   0    0   0     0
30040       145     0     9    37   0    1   0     0
30041       180     0    11    44   0    0   0     0
30042       225     0    13    53   0    0   0     0
30043       275     0    15    63   0    1   0     0
30044       330     0    18    74   0    0   0     0
30045       390     0    21    86   0    0   0     0
30046       465     0    25   101   0    2   0     0
30047       550     0    29   118   0    0   0     0
30048       640     0    34   136   0    0   0     0
30049       750     0    39   158   0    2   0     0
30050       870     0    45   182   0    0   0     0
30051      1000     0    52   208   0    0   0     0
30052      1140     0    59   236   0    3   0     0
30053      1290     0    66   266   0    0   0     0
30054      1445     0    74   297   0    0   0     0
30055      1595     0    81   327   0    4   0     0
30056      1735     0    88   355   0    0   0     0
30057      1850     0    94   378   0    0   0     0

# Bows, weapon type 3: archer (rewards: group 5).
# id      reqlv    hp   att  matt def mdef spd skill
30058         1     0    10     0   0    0   0     0
30059         4     0    11     0   0    0   0     0
30060         8     0    13     0   0    0   0     0
30061        12     0    15     0   0    0   0     0
30062      1140     0   260     0   0    0   1     0
30063      1850     0   417     0   0    0   1     0

# Crossbows, weapon type 4: scout (rewards: group 6).
# id      reqlv    hp   att  matt def mdef spd skill
30064         1     0     9     0   0    0   0     0
30065         4     0    10     0   0    0   0     0
30066         8     0    12     0   0    0   0     0
30067        12     0    14     0   0    0   0     0
30068      1140     0   248     0   0    0   0     0
30069      1850     0   397     0   0    0   1     0

# Rifles, weapon type 5: sniper (rewards: group 7).
# id      reqlv    hp   att  matt def mdef spd skill
30070         1     0    12     0   0    0   0     0
30071         4     0    13     0   0    0   0     0
30072         8     0    15     0   0    0   0     0
30073        12     0    17     0   0    0   0     0
30074      1140     0   285     0   0    0   0     0
30075      1850     0   456     0   0    0   0     0

# Cannons, weapon type 6: cannoneer (rewards: group 8).
# id      reqlv    hp   att  matt def mdef spd skill
30076         1     0    14     0   0    0   0     0
30077         4     0    15     0   0    0   0     0
30078         8     0    17     0   0    0   0     0
30079        12     0    20     0   0    0   0     0
30080      1140     0   299     0   0    0   0     0
30081      1850     0   476     0   0    0   0     0

# Holy lances, weapon type 7: holy knight (rewards: group 9).
# id      reqlv    hp   att  matt def mdef spd skill
30082         1     0    10     5   0    0   0     0
30083         4     2    11     5   0    0   0     0
30084         8     4    12     6   0    0   0     0
30085        12     6    14     7   0    0   0     0
30086      1140   171   238   119   0    0   0     0
30087      1850   277   380   190   0    0   0     0

# Knight lances, weapon type 8: knight (rewards: group 10).
# id      reqlv    hp   att  matt def mdef spd skill
30088         1    10    10     0   0    0   0     0
30089         4    11    11     0   0    0   0     0
30090         8    12    12     0   0    0   0     0
30091        12    14    14     0   0    0   0     0
30092      1140   238   238     0   0    0   0     0
30093      1850   380   380     0   0    0   0     0

# Maces and halberds, weapon type 9: temple knight, royal guard (rewards:
# group 11, which may also give flask 107).
# id      reqlv    hp   att  matt def mdef spd skill
30094         1     0    10     0   1    0   0     0
30095         2     0    11     0   1    0   0     0
30096         4     0    12     0   1    0   0     0
30097         6     0    13     0   1    0   0     0
30098         9     0    14     0   1    0   0     0
30099        12     0    16     0   1    0   0     0
30100       360     0    74     0   1    0   0     0
30101       510     0   101     0   2    0   0     0
30102       715     0   138     0   2    0   0     0
30103       965     0   183     0   3    0   0     0
30104      1265     0   237     0   3    0   0     0
30105      1585     0   295     0   4    0   0     0
30106      1850     0   343     0   5    0   0     0

# Flasks, weapon type 10: alchemist (rewards: group 12).
# id      reqlv    hp   att  matt def mdef spd skill
30107         1     0     6     6   0    0   0     0
30108        12     0     7     7   0    0   0     0
30109       360     0    49    49   0    0   0     0
30110       965     0   121   121   0    0   0     0
30111      1850     0   228   228   0    0   0     0

# Accessories (rewards: group 13). Always level 1: they never grow, so their
# worth is the passive skill they carry (see the passive list above).
# id      reqlv    hp   att  matt def mdef spd skill
40001         1    20     0     0   0    0   0     0
40002         5     0    10     0   0    0   0     0
40003         8     0     0    10   0    0   0     0
40004        14     0     0     0   1    1   0     0
40005        20     0     0     0   0    0   1     0
40006        26    40     0     0   1    0   0     1
40007        35    60     0     0   0    1   0     6
40008        43     0    10     0   0    0   0    16
40009        55     0     0    10   0    1   0     8
40010        65    90     0     0   1    0   0     4
40011        75     0     0     0   1    2   0    12
40012        85     0     0    20   0    2   0     2
40013       100     0    20     0   0    0   0     9
40014       115   180     0     0   1    1   0     3
40015       130   250     0     0   0    0   0    17
40016       150     0    40     0   0    0   0    18
40017       170     0     0    40   0    0   0    19
40018       190   170     0     0   2    2   0    11
40019       215   360     0     0   3    0   0    10
40020       240     0     0     0   1    1   1    15
40021       270   460     0     0   0    0   0    14
40022       295     0    60     0   0    0   0     7
40023       325     0     0    70   0    2   0    13
40024       360   600    30     0   2    0   0     1
40025       395     0     0     0   2    4   0     2
40026       435     0   110     0   0    0   1     9
40027       475   980     0     0   2    2   0     3
40028       520  1220     0     0   0    0   0    17
40029       570     0   170     0   0    0   0    18
40030       615     0     0   180   0    0   0    19
40031       675     0   120   120   0    0   0     8
40032       735   990     0     0   4    4   0    11
40033       795  1810     0     0   5    0   0    10
40034       860     0     0     0   2    2   2    15
40035       930  2290     0     0   0    0   0    14
40036      1000     0   360     0   0    0   0     7
40037      1075     0     0   380   0    3   0    13
40038      1155  2980     0     0   3    3   0    16
40039      1240  3480   210     0   4    0   0     1
40040      1320     0     0     0   3    6   0     2
40041      1405     0   570     0   0    0   2     9
40042      1485  4760     0     0   4    4   0     3
40043      1570  6210     0     0   0    0   0    17
40044      1650     0   860     0   0    0   0    18
40045      1725     0     0   890   0    0   0    19
40046      1790     0   730   730   2    2   0    13
40047      1850  8460   560   560   5    5   3     0
"""
