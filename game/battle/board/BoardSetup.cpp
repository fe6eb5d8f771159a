// The board's creation: fields, effect sheets, the tile grid and map
// pieces, the player's party, the first wave (or the arena opponent), the
// schedules; and the placing of units.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/base/Log.h"
#include "ember/base/RandomHelper.h"
#include "game/battle/board/BattleArt.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/ArenaRecords.h"
#include "game/model/CampaignTables.h"
#include "game/model/DataTables.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/Stages.h"
#include "game/save/UserData.h"

// createEffectSheets walks the file list up to kEffectSheetCount: a file added without raising the
// count would stay unloaded, and a count set too high would read past the list.
static_assert(std::size(kEffectSheetFiles) == kEffectSheetCount);

namespace {

// One row is one fire, so a region may have several rows or none. initMap scans the whole table
// for each of the three map pieces, and a region without rows, such as 2, burns nowhere.
struct MapFire
{
    int region;
    float x, y;
};

// Where the fires burn on a map piece, by region (piece coordinates).
constexpr MapFire kMapFires[] = {
    {1, 144, 534},  {1, 390, 654},  {1, 630, 774},  {3, 250, 562},  {3, 433, 651},  {3, 612, 739},
    {4, 208, 546},  {4, 448, 666},  {4, 688, 782},  {5, 294, 596},  {5, 504, 698},  {9, 148, 512},
    {9, 392, 634},  {9, 630, 754},  {11, 166, 520}, {11, 478, 672}, {13, 152, 520}, {13, 390, 640},
    {13, 632, 764}, {14, 120, 510}, {14, 386, 654}, {14, 644, 778}, {15, 240, 560}, {15, 526, 710},
};

// Cap on the ticks a saved buff resumes with: one saved with 50 ticks goes on with 20, one saved
// with 7 keeps its 7.
constexpr std::int32_t kMaxSavedBuffTicks = 20;

// The number of the last wave: region 15 runs to the end of the starting
// wave's block; the other regions have one count per stage.
std::int32_t lastWave(const GameData& game)
{
    if (game.currentMapIndex == kEndlessRegion) {
        // Rounds the current wave up to a whole block. With blocks of N waves, waves 1 to N all
        // give N, and wave N + 1 gives 2N.
        return (game.currentWave + kEndlessBlockWaves - 1) / kEndlessBlockWaves * kEndlessBlockWaves;
    }
    const std::vector<std::int32_t> counts = getStageList(game.currentMapIndex);
    const int index = game.currentStage - 1;
    // Stages count from 1 and the list from 0. A stage outside the list is logged and ends with
    // the wave it is on, so totalWaves is still usable.
    if (index >= 0 && index < static_cast<int>(counts.size())) return counts[index];
    ember::log("battle: region %d has no stage %d; the battle ends with its current wave", game.currentMapIndex,
               game.currentStage);
    return game.currentWave;
}

// The formation in use; none for an index out of range.
std::vector<FormationEntry> formationInUse(const UserData& user)
{
    if (user.currentFormation < 0 || user.currentFormation >= kFormationCount) return {};
    return user.formations[user.currentFormation];
}

// The record's items gave their bonuses already; the battle holds no items.
void dropEquipment(Unit* unit)
{
    for (int slot = 0; slot < kEquipSlotCount; ++slot) unit->setEquipment(static_cast<EquipSlot>(slot), nullptr);
}

} // namespace

BattleBoard::BattleBoard(BoardArt::Mode artMode) : random(GameRandom::shared()), art(artMode) {}

// The board comes back autoreleased, so the caller must add it to a parent or retain it to keep
// it. A failed allocation or a failed init gives null, and the half-made board is deleted here.
BattleBoard* BattleBoard::create(BoardArt::Mode artMode)
{
    auto* board = new (std::nothrow) BattleBoard(artMode);
    if (board && board->init()) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

BattleBoard::~BattleBoard()
{
    // A caster may list itself (or a unit listing it) among its skill
    // targets: the lists go first, so no unit keeps another alive.
    for (Unit* unit : units) unit->skillTargets.clear();
    for (Unit* unit : deadUnits) unit->skillTargets.clear();
    units.clear();
    deadUnits.clear();
    groundObjects.clear();
    itemPacks.clear();
    effectSprites.clear();
    bloodMarks.clear();
    tiles.clear();
    particles.clear();
    countedParticles.clear();
    // Gives back the reference createEffectSheets kept on each sheet. Entries can be null, and the
    // loop runs by reference so that the array itself is emptied.
    for (ember::SpriteBatchNode*& sheet : effectSheets) {
        if (sheet) sheet->release();
        sheet = nullptr;
    }
    removeAllChildren();
}

// The order matters: spawning reads boardOrigin and nextUnitId, and findTile gives null until
// initMap has filled the grid, so fields and map come before any unit. warmDrawing goes over the
// texture cache as it stands, so it follows everything that loads art.
bool BattleBoard::init()
{
    if (!Layer::init()) return false;
    setName(kBoardNodeName);
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    visibleSize = ember::Director::getInstance()->getVisibleSize();

    // Tile centres are relative to this point, and makeUnit adds it to place a unit. A visible
    // width of 640 puts it at x 620.
    boardOrigin = ember::Vec2(visibleSize.width * 0.5f + 300.0f, 860.0f);
    cameraOffset = ember::Vec2(-300.0f, -100.0f);
    nextUnitId = kFirstBoardUnitId;
    readinessCount = 1;
    soundLimit = 3;
    startItemCount = static_cast<std::int32_t>(userData->inventory.size());
    // The engine's own draws (where particles are born, how they fly)
    // follow the battle's seed too, so one battle draws the same pixels
    // every time it is fought.
    ember::RandomHelper::seed(GameRandom::shared().forkSeed());

    createEffectSheets();
    preloadArt();
    initMap();

    for (const FormationEntry& place : formationInUse(*userData)) {
        spawnUnit(place.classId, place.unitId, place.tileX, place.tileY, kSpawnFormation, true);
    }
    if (!gameData->isArenaBattle) {
        // This test guards the use of tempData below. Ether and gold are taken back here; the
        // party's own entries are read in spawnUnit, so the loop picks out only the summons.
        if (userData->hasBattleProgress()) {
            const TempData& saved = *userData->tempData;
            playerEther = saved.boardEtherA;
            battleGold = saved.boardEtherB;
            // A saved unit's link holds its home tile's column and row.
            for (const TempUnitEntry& entry : saved.units) {
                if (entry.side != kSideSummoned) continue;
                spawnUnit(entry.classId, entry.unitId, entry.linkedSide, entry.linkedUnitId, kSpawnSavedSummon,
                          true);
            }
        }
        // Each step feeds the next: spawnWave looks up the key made just before it and sets
        // enemyLevel, and preloadLaterWaves makes its units at that level and stops at totalWaves.
        totalWaves = lastWave(*gameData);
        waveKey.clear();
        makeWaveKey();
        spawnWave(true);
        preloadLaterWaves();
    } else if (const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get()) {
        // The two in-memory values of an opponent's record are its column
        // and row.
        for (const UnitRecord& record : opponent->units) {
            spawnUnit(record.classId, record.unitId, record.memoryOnly[0], record.memoryOnly[1],
                      kSpawnArenaOpponent, true);
        }
    }
    warmDrawing();
    startSchedules();
    return true;
}

void BattleBoard::createEffectSheets()
{
    for (int i = 0; i < kEffectSheetCount; ++i) effectSheets[i] = art.retainedSheet(kEffectSheetFiles[i]);
}

void BattleBoard::initMap()
{
    // Tiles go in row by row, which findTile relies on when it computes an index from column and
    // row.
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            // One column further is 60 right and 30 up, one row further 60 left and 30 up. Column
            // 3, row 1 lies at (120, -540) from the board's origin.
            auto* tile = new (std::nothrow) MapTile(
                ember::Vec2(60.0f * column - 60.0f * row, -660.0f + 30.0f * column + 30.0f * row), column, row, 0.0f);
            // A tile that could not be made leaves the list short, and findTile then finds no tile
            // at all rather than a wrong one.
            if (!tile) continue;
            tile->usable = column < kPlayableColumns;
            tiles.pushBack(tile);
            // The list holds its own reference, so the one from new is given up here.
            tile->release();
        }
    }

    // An arena battle has no region of its own and draws one from the battle's random source, so
    // moving this call would change the draws that follow it.
    const int region = gameData->isArenaBattle ? random.uniformInt(1, kRegionCount) : gameData->currentMapIndex;
    const std::string mapFile = battleMapOf(region);
    const std::string fieldFile = battleGroundOf(region);
    for (int i = -1; i <= 1; ++i) {
        ember::Sprite* piece = art.sprite(mapFile);
        piece->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
        piece->setPosition(boardOrigin.x + kMapPieceStepX * i, 48.0f - cameraOffset.y + kMapPieceStepY * i);
        // The piece before lies over this one's bottom left corner.
        if (i > -1) drawUncoveredPart(piece);
        // The three pieces get -500, -501 and -502, so each lies under the one before it.
        addChild(piece, -501 - i);
        for (const MapFire& fire : kMapFires) {
            if (fire.region == region) addMapFire(piece, ember::Vec2(fire.x, fire.y));
        }
        if (i == 1) nextMapPiece = piece;
    }
    layGroundBeyondPieces(mapFile, fieldFile);
}

// Null for a place off the grid or while the grid is incomplete, so callers test the result before
// they use it.
MapTile* BattleBoard::findTile(std::int32_t column, std::int32_t row) const
{
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return nullptr;
    return tiles.size() == static_cast<std::size_t>(kGridColumns * kGridRows) ? tiles.at(row * kGridColumns + column)
                                                                              : nullptr;
}

// The tile must not be null. The unit made here stands on its tile but is not yet a child of the
// board or in its list; placeUnit does both. Null means the class could not be made.
Unit* BattleBoard::makeUnit(std::int32_t classId, std::int32_t side, std::int32_t unitId, MapTile* tile,
                            std::int32_t level)
{
    Unit* unit = Unit::create(classId, side, unitId, tile->centre + boardOrigin, level, false);
    if (!unit) {
        ember::log("battle: unit %d of class %d could not be made", unitId, classId);
        return nullptr;
    }
    unit->battle.homeTile = tile;
    unit->battle.displayedHp = unit->hp;
    return unit;
}

// Has to run after loadRecord, which would otherwise overwrite the saved health. The displayed
// value is set along with the real one so that the two agree from the start.
void BattleBoard::restoreSaved(Unit* unit, const TempUnitEntry& saved)
{
    unit->hp = saved.hp;
    unit->battle.displayedHp = saved.hp;
}

// Each kind finds its tile, makes its unit and fills it in, then all share the end, where
// placeUnit comes before the buffs. What tileX and tileY mean depends on the kind. A missing
// record or tile returns early, before anything is on the board.
void BattleBoard::spawnUnit(std::int32_t classId, std::int32_t unitId, std::int32_t tileX, std::int32_t tileY,
                            std::int32_t kind, bool firstWave)
{
    Unit* unit = nullptr;
    // Saved buffs go on once the unit stands on the board (buffs only take
    // on a unit that is there).
    std::vector<SavedBuff> savedBuffs;
    switch (kind) {
    case kSpawnFormation: {
        const UnitRecord record = userData->getUnitRecord(unitId);
        if (record.unitId == kMissingUnitId) return;
        const bool resuming = !gameData->isArenaBattle && userData->hasBattleProgress();
        const TempUnitEntry saved = userData->getSavedBattleUnit(unitId);
        // A unit without an entry fell in the battle being continued.
        if (resuming && saved.unitId == kMissingUnitId) return;
        // A formation place is mirrored onto the player's end of the grid: place (0, 0) is column
        // 2, row 7, and place (2, 3) is column 0, row 4.
        MapTile* tile = findTile(2 - tileX, 7 - tileY);
        if (!tile) return;
        unit = makeUnit(classId, kSidePlayer, unitId, tile, record.level);
        if (!unit) return;
        unit->loadRecord(record);
        // makeUnit copied the health of the bare class; the record may have changed it since.
        unit->battle.displayedHp = unit->hp;
        unit->faceToward(unit->getPosition() + ember::Vec2(100.0f, 100.0f));
        if (resuming) {
            // The saved flag and value are the skill switch and the score.
            unit->battle.contribution = saved.value;
            unit->skillsEnabled = saved.flag;
            restoreSaved(unit, saved);
            savedBuffs = saved.buffs;
        }
        dropEquipment(unit);
        break;
    }
    case kSpawnWaveEnemy: {
        // Wave places count from column 9, row 4, so place (1, 2) is column 10, row 6. The unit's
        // level comes from enemyLevel, which spawnWave sets before it places anyone.
        MapTile* tile = findTile(tileX + 9, tileY + 4);
        if (!tile) return;
        unit = makeUnit(classId, kSideEnemy, nextUnitId++, tile, enemyLevel);
        if (!unit) return;
        unit->setBestMacros(userData->ownedMacroCodes);
        unit->faceToward(unit->getPosition() - ember::Vec2(100.0f, 100.0f));
        break;
    }
    case kSpawnSavedSummon: {
        const TempUnitEntry saved = userData->getSavedBattleUnit(unitId);
        if (saved.unitId == kMissingUnitId) return;
        // Unlike the other kinds, a saved summon already has board coordinates, so no offset is
        // added.
        MapTile* tile = findTile(tileX, tileY);
        if (!tile) return;
        // The saved number only serves to look up the entry; on this board the summon gets a fresh
        // one.
        unit = makeUnit(classId, kSidePlayer, nextUnitId++, tile, saved.level);
        if (!unit) return;
        unit->setBestMacros(userData->ownedMacroCodes);
        unit->faceToward(unit->getPosition() + ember::Vec2(100.0f, 100.0f));
        unit->battle.summoned = true;
        restoreSaved(unit, saved);
        savedBuffs = saved.buffs;
        break;
    }
    // The opponent's units stand where wave enemies do, but take their level and stats from the
    // opponent's record, as the player's units do from theirs.
    case kSpawnArenaOpponent: {
        const ArenaPlayerInfo* opponent = gameData->arenaOpponent.get();
        if (!opponent) return;
        const UnitRecord record = opponent->getUnitRecord(unitId);
        if (record.unitId == kMissingUnitId) return;
        MapTile* tile = findTile(tileX + 9, tileY + 4);
        if (!tile) return;
        unit = makeUnit(classId, kSideEnemy, nextUnitId++, tile, record.level);
        if (!unit) return;
        unit->loadRecord(record);
        unit->battle.displayedHp = unit->hp;
        unit->faceToward(unit->getPosition() - ember::Vec2(100.0f, 100.0f));
        dropEquipment(unit);
        break;
    }
    // Returning here keeps a null unit from reaching placeUnit, which uses it untested.
    default:
        ember::log("battle: no way to place a unit of kind %d", kind);
        return;
    }
    // Only enemies of a later wave start one map piece ahead, where the party is about to walk.
    placeUnit(unit, kind == kSpawnWaveEnemy && !firstWave);
    for (const auto& [type, ticks] : savedBuffs) {
        // A type no buff has would never end (only buffs with an icon do).
        if (type < 1 || type > kLastBuffType) {
            ember::log("battle: unit %d was saved with a buff of type %d, which does not exist; left off",
                       unit->unitId, type);
            continue;
        }
        restoreSavedBuff(unit, type, std::min(ticks, kMaxSavedBuffTicks));
    }
}

void BattleBoard::placeUnit(Unit* unit, bool shiftToNextPiece)
{
    const float lift = isBossClass(unit->classId) ? 40.0f : 0.0f;
    const ember::Vec2 position = unit->getPosition();
    if (unit->selectShadow) {
        unit->selectShadow->setPosition(position.x, position.y - lift);
        addChild(unit->selectShadow, 10);
    }
    // The lower a unit stands, the later it is drawn, so it covers those behind it: y 500 gives
    // 2500 and y 400 gives 2600. A boss gets 40 more, so 2540 at y 500.
    addChild(unit, static_cast<int>(lift + 3000.0f - position.y));
    preloadSummonSheets(unit);
    updateHpBar(unit);
    createUnitBubbles(unit);
    units.pushBack(unit);
    unit->valid = true;
    // The depth above comes from the unshifted position, which a living unit has again once
    // shiftToNextMapPiece takes this shift off.
    if (shiftToNextPiece) {
        const ember::Vec2 shift(kPieceShiftX, kPieceShiftY);
        unit->setPosition(unit->getPosition() + shift);
        if (unit->selectShadow) unit->selectShadow->setPosition(unit->selectShadow->getPosition() + shift);
    }
}

void BattleBoard::makeWaveKey()
{
    // The leading :: is needed because the member of the same name hides the function.
    waveKey = ::waveKey(gameData->currentMapIndex, gameData->currentStage, gameData->currentWave);
}

// Call makeWaveKey first: the wave is looked up by the stored key, not by the current wave number.
void BattleBoard::spawnWave(bool firstWave)
{
    // A key without a record gives an empty wave, which clears at once.
    currentWave = gameData->tables().wave(waveKey);
    const int region = gameData->currentMapIndex;
    // Levels in the endless region grow by 100 a wave: wave 1 gives 10000 and wave 5 gives 10400.
    // Elsewhere the wave's record holds the level.
    enemyLevel = region == kEndlessRegion ? 100 * gameData->currentWave + 9900 : currentWave.unitLevel;
    // The enemy's ether grows at each wave change from region 12 on, by 1200 there and 1300 in
    // region 13; the first wave adds nothing.
    if (!firstWave && region >= 12) enemyEther += 100 * region;
    for (const SpawnPoint& point : currentWave.posList) {
        const std::int32_t id = nextUnitId++;
        spawnUnit(point.classID, id, point.tileX, point.tileY, kSpawnWaveEnemy, firstWave);
    }
    recountAlive();
}

// Counts afresh from the unit list, so it can be called at any time. Classes above
// kLastFighterClass are left out, and any side but the player's counts as the enemy.
void BattleBoard::recountAlive()
{
    playerAliveCount = enemyAliveCount = 0;
    for (Unit* unit : units) {
        if (!unit->isValid() || unit->classId > kLastFighterClass || !unit->alive) continue;
        if (unit->side == kSidePlayer) {
            ++playerAliveCount;
        } else {
            ++enemyAliveCount;
        }
    }
}

// The number is padded to two digits: region 3 gives map/map_03.png. initMap and battleArt both
// ask here, so the file listed is the file drawn.
std::string battleMapOf(int region)
{
    char file[32];
    std::snprintf(file, sizeof file, "map/map_%02d.png", region);
    return file;
}

std::string battleGroundOf(int region)
{
    char file[32];
    std::snprintf(file, sizeof file, "map/ground_%02d.png", region);
    return file;
}

// Lists the battle's files from the game and user data alone, so it needs no board. Each file
// comes with the pixel format to load it in.
std::vector<ArtFile> battleArt()
{
    const GameData& game = *GameData::getInstance();
    const UserData& user = *UserData::getInstance();
    std::vector<ArtFile> art;
    const auto add = [&art](std::string file, ember::PixelFormat format = ember::PixelFormat::AUTO) {
        art.push_back({std::move(file), format});
    };
    // The screen's bars, gauges, numbers, buttons, panels and pop-ups.
    for (const char* file : {"ui/buttonList.plist", "ui/popUp.plist", "ui/infoFace.plist", "effect/etherBall.png",
                             "effect/etherBomb.png", "ui/battle_etherLongBar.png", "ui/numSpr.png", "ui/numSpr2.png",
                             "ui/battle_situation_blue.png", "ui/battle_situation_red.png", "ui/battle_unitHpBar.png",
                             "effect/iced.png"})
        add(file);
    add(game.captionSheet());
    for (const char* file : kBattleSheets) add(file);
    for (const char* file : kBattleGrids) add(file);
    for (const char* file : kBattlePictures) add(file);
    for (const char* file : kEffectSheetFiles) add(file);
    // An arena battle draws its region as it starts.
    if (!game.isArenaBattle) {
        add(battleMapOf(game.currentMapIndex));
        add(battleGroundOf(game.currentMapIndex));
    }
    // A set, so a class that appears in several waves or places has its sheet listed once.
    std::set<std::int32_t> classes;
    for (const FormationEntry& entry : formationInUse(user)) classes.insert(entry.classId);
    if (!game.isArenaBattle) {
        // A current wave of 0 is taken as 1. Earlier waves are left out, since the battle starts
        // from the current one.
        for (std::int32_t wave = std::max(game.currentWave, 1); wave <= lastWave(game); ++wave) {
            const StageInfo record = game.tables().wave(::waveKey(game.currentMapIndex, game.currentStage, wave));
            for (const SpawnPoint& point : record.posList) classes.insert(point.classID);
        }
    }
    for (std::int32_t classId : classes) {
        // A class without a sheet gives an empty name and adds nothing.
        if (std::string sheet = Unit::battleSheetOf(classId); !sheet.empty()) add(std::move(sheet), Unit::kSheetPixelFormat);
    }
    return art;
}
