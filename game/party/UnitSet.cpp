// The formation board's construction, its tiles and their hit test, the
// five formation sets (loading, saving, switching) and the capacity.
#include "game/party/UnitSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/NewGame.h"
#include "game/model/Unit.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitListLayer.h"
#include "game/save/UserData.h"
#include "game/ui/MapTile.h"

namespace {

// Builds the formation board and keeps three records of it in step: the units standing on it, the
// save's entries for the current set, and the joined marks in the roster strip. A unit's place is
// kept in its own battle.homeTile, so finding who stands on a tile means scanning placedUnits.
// Changing sets saves and empties the board first, then loads the other set onto the empty board.
// Roster units and board units are separate objects that share only a unitId. Sets are numbered 1
// to 5 on screen but 0 to 4 in the save.
const ember::Vec2 kParkedCursor(2000.0f, 1000.0f);
// The status panel's right edge in the board view (264 points wide, centred
// 160 points in): the left set arrow keeps clear of it where the panel's
// price and accessory slot would lie over it (the 853-point design).
constexpr float kStatusPanelRight = 292.0f;
// Used for both gaps of the moved arrow: sideways from the panel and upwards from the tiles.
constexpr float kClearance = 8.0f;
constexpr float kBoardArtY = 140.0f;
constexpr float kCapacityTop = 40.0f;

// Two digits with a leading zero, so set 3 gives "set03.png".
std::string setFrameName(std::int32_t setNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "set%02d.png", setNumber);
    return name;
}

} // namespace

// When init fails the half-built board is deleted, so the destructor must cope with members that
// still hold their defaults.
UnitSet* UnitSet::create()
{
    auto* board = new (std::nothrow) UnitSet();
    if (board && board->init()) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

UnitSet::~UnitSet()
{
    // A roster copy still under the finger holds its creation reference.
    if (heldUnit && !placedUnits.contains(heldUnit)) heldUnit->release();
    // The test above has to run before the vectors are emptied: with placedUnits already clear, a
    // held board unit would pass for a roster copy and be released once too often.
    removeAllChildren();
    tiles.clear();
    placedUnits.clear();
}

bool UnitSet::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    boardOrigin = ember::Vec2(w / 2 + 108.0f, 134.0f);
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    usedCapacity = 0;
    heldUnit = selectedUnit = nullptr;
    // Needs boardOrigin, and must come before the arrow placement and loadFormation, which both
    // read the tiles.
    createTiles();
    placedUnits.clear();
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/buttonList.plist");

    ember::Sprite* strip = art.frameSprite("unitListBar.png");
    // Anchored at its top middle, so the stretch below spreads evenly to both sides and the upper
    // edge stays on the top of the view.
    strip->setAnchorPoint(ember::Vec2(0.5f, 1.0f));
    strip->setPosition(w / 2, h);
    strip->setScaleX(80.0f);
    addChild(strip, 1);

    boardArt = art.frameSprite("formationBoard.png");
    boardArt->setPosition(w / 2 + 80.0f, kBoardArtY);
    addChild(boardArt, 2);

    capacityBackdrop = art.frameSprite("capaBG.png");
    capacityBackdrop->setPosition(w / 2 + 245.0f, kCapacityTop);
    capacityBackdrop->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    addChild(capacityBackdrop, 2);

    selectCursor = art.frameSprite("selectCursor.png");
    // The cursor is never made invisible; it is parked far to the side whenever nothing is marked.
    selectCursor->setPosition(kParkedCursor);
    addChild(selectCursor, 1000);

    capacityLabel = titleLabel(art, "", 18.0f);
    // Label and backdrop share the top right anchor, so the text keeps its right edge and grows to
    // the left as the numbers get longer.
    capacityLabel->setPosition(capacityBackdrop->getPosition() + ember::Vec2(-4.0f, -2.0f));
    capacityLabel->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    addChild(capacityLabel, 3);

    ember::MenuItemSprite* previous =
        makeNamedButton(art, "formation.setprev", "btn_nextSelect_n.png", "btn_nextSelect_s.png",
                        [this](ember::Ref* sender) { previousSet(sender); }, "btn_nextSelect_d.png");
    // Where its middle would lie on the status panel (the 853-point design:
    // the panel's price and accessory slot are drawn over it), right of the
    // panel; moved in, it stands higher, above every tile of the board it
    // would lie on.
    const float arrowHalfWidth = previous->getContentSize().width / 2;
    // Menu items are placed relative to the menu, which stands at w / 2 + 80, hence the
    // subtraction. At a width of 853 the menu is at 506.5, the usual arrow middle would be at
    // 246.5, left of 292, and the arrow's left edge moves to 300 instead.
    const float previousX = kStatusPanelRight + kClearance + arrowHalfWidth - (w / 2 + 80.0f);
    if (w / 2 + 80.0f - 260.0f < kStatusPanelRight) {
        const float left = w / 2 + 80.0f + previousX - arrowHalfWidth;
        const float right = left + 2 * arrowHalfWidth;
        float previousY = 232.0f;
        // Each tile box that shares some x range with the arrow may push it higher; 232 is the
        // least height. A box whose top is at 184 asks for 192 plus half the arrow's height. The
        // boxes are the 40-point squares set in createTiles.
        for (const MapTile* tile : tiles) {
            const ember::Rect box = tile->getBoundingBox();
            if (box.getMaxX() > left && box.getMinX() < right)
                previousY = std::max(previousY, box.getMaxY() + kClearance + previous->getContentSize().height / 2);
        }
        previous->setPosition(previousX, previousY);
    } else {
        previous->setPosition(-260.0f, 220.0f);
    }
    // The same picture serves both arrows; this one is mirrored to point left.
    previous->setScaleX(-1.0f);
    ember::MenuItemSprite* next =
        makeNamedButton(art, "formation.setnext", "btn_nextSelect_n.png", "btn_nextSelect_s.png",
                        [this](ember::Ref* sender) { nextSet(sender); }, "btn_nextSelect_d.png");
    next->setPosition(260.0f, 220.0f);
    ember::Menu* arrows = ember::Menu::create(previous, next);
    arrows->setPosition(w / 2 + 80.0f, 0.0f);
    addChild(arrows, 2);

    // The saved index is forced into range and written back, because it later indexes
    // setDotPositions and the saved sets. A saved 7 becomes index 4, shown as set 5.
    currentSetNumber = std::clamp(userData->currentFormation, 0, kFormationSetCount - 1) + 1;
    userData->currentFormation = currentSetNumber - 1;
    setNumberSprite = art.frameSprite("set01.png");
    setNumberSprite->setPosition(w / 2 + 90.0f, 50.0f);
    setNumberSprite->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    addChild(setNumberSprite, 2);
    // The third position, i = 2, falls on w / 2 - 80, the middle of the dots picture below, so the
    // marker lines up with the dots.
    for (int i = 0; i < kFormationSetCount; ++i) setDotPositions[i] = ember::Vec2(w / 2 - 115.0f + 17.5f * i, 32.0f);
    showSetNumber();

    setMarker = art.frameSprite("formActive.png");
    setMarker->setPosition(setDotPositions[currentSetNumber - 1]);
    addChild(setMarker, 4);
    ember::Sprite* dots = art.frameSprite("formDot.png");
    dots->setPosition(w / 2 - 80.0f, 32.0f);
    addChild(dots, 3);

    // The strip has to exist before loadFormation, since markRosterUnit does nothing without it
    // and the units loaded would show no mark.
    unitListLayer = UnitListLayer::create();
    if (!unitListLayer) return false;
    unitListLayer->owner = this;
    unitListLayer->selectInitialUnit();
    addChild(unitListLayer, 3);

    loadFormation();
    updateCapacity();
    return true;
}

// Can be called again: the old tile nodes leave the layer before the vector lets go of them. Units
// already placed would still point at the old tiles, so the board should be empty by then.
void UnitSet::createTiles()
{
    for (MapTile* tile : tiles) removeChild(tile, true);
    tiles.clear();
    for (int row = 0; row < kBoardRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            // One column more goes 60 right and 30 up, one row more 60 left and 30 up, so
            // neighbouring diamonds share an edge. Column 2, row 1 gives (60, 30).
            const ember::Vec2 position(60.0f * column - 60.0f * row, -60.0f + 30.0f * column + 30.0f * row);
            auto* tile = new (std::nothrow) MapTile(position, column, row, 0.0f);
            if (!tile) continue;
            tiles.pushBack(tile);
            // The vector now holds the tile, so the creation reference is given up.
            tile->release();
            // The board art draws the tiles; the node only marks the tile
            // for the screen inspector: the finger-sized square that fits
            // inside its 120 x 60 diamond.
            char name[40];
            std::snprintf(name, sizeof name, "formation.tile.%d.%d", column, row);
            tile->setName(name);
            tile->setContentSize(ember::Size(40.0f, 40.0f));
            tile->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
            tile->setPosition(boardOrigin + position);
            ember::ui::inspector::markTapTarget(tile);
            addChild(tile, 0);
        }
    }
}

// The four comparisons amount to |dy| + |dx| / 2 < 30. With dx 40 and dy 5 the sums are -15 and
// 25, inside; with dy 10 the second reaches 30, outside. As the diamonds do not overlap, at most
// one tile matches and the loop order does not matter.
MapTile* UnitSet::getTileAt(const ember::Vec2& point) const
{
    // The hit test counts from whole points: an origin x of 534.5 is taken as 534.
    const float originX = std::trunc(boardOrigin.x);
    const float originY = std::trunc(boardOrigin.y);
    for (MapTile* tile : tiles) {
        const float dx = point.x - (originX + tile->position.x);
        const float dy = point.y - (originY + tile->position.y);
        if (dy - dx / 2 < 30.0f && dy - dx / 2 > -30.0f && dy + dx / 2 < 30.0f && dy + dx / 2 > -30.0f) return tile;
    }
    return nullptr;
}

void UnitSet::updateZOrder(ember::Node* node)
{
    if (node) node->setLocalZOrder(static_cast<int>(1000.0f - node->getPosition().y));
}

ember::Vec2 UnitSet::standingPoint(const MapTile* tile) const
{
    return tile->centre + boardOrigin;
}

// Replaces the whole set with what stands on the board now. An index outside the five sets leaves
// them all untouched.
void UnitSet::saveFormation()
{
    if (userData->currentFormation < 0 || userData->currentFormation >= kFormationSetCount) return;
    std::vector<FormationEntry>& entries = userData->formations[userData->currentFormation];
    entries.clear();
    for (Unit* unit : placedUnits) {
        const MapTile* tile = tileOf(unit);
        // Without a tile there are no coordinates to write, so such a unit is left out.
        if (!tile) continue;
        entries.push_back({unit->classId, unit->unitId, tile->column, tile->row});
    }
}

// Expects an empty board, because tiles and units already placed make entries drop out. Since
// saving writes only placedUnits, a skipped entry is gone from the set after the next save.
void UnitSet::loadFormation()
{
    for (const FormationEntry& entry : userData->currentFormationEntries()) {
        const UnitRecord record = userData->getUnitRecord(entry.unitId);
        if (record.unitId == -9999) continue;
        MapTile* tile = nullptr;
        for (MapTile* candidate : tiles) {
            if (candidate->column == entry.tileX && candidate->row == entry.tileY) {
                tile = candidate;
                break;
            }
        }
        // Keeps one unit per tile and one copy per unit id; of two entries that clash, the earlier
        // one wins.
        if (!tile || placedUnitOn(tile) || findPlacedUnit(entry.unitId)) continue;
        const ember::Vec2 point = standingPoint(tile);
        Unit* unit = Unit::create(entry.classId, kSidePlayer, entry.unitId, point, 1, true);
        if (!unit) continue;
        unit->loadRecord(record);
        // Set before the next entry is looked at, since placedUnitOn finds occupants through
        // homeTile.
        unit->battle.homeTile = tile;
        standUnit(unit, point);
        unit->playIdleAnimation();
        markRosterUnit(entry.unitId, true);
        placedUnits.pushBack(unit);
    }
    updateCapacity();
}

// Only reports: a unit that goes over the capacity still stays on the board. 30 / 30 is white, 31
// / 30 red.
void UnitSet::updateCapacity()
{
    std::int64_t used = 0;
    for (const Unit* unit : placedUnits) used += unit->ratio;
    // Summed in 64 bits and then limited, so that large ratios cannot overflow the 32-bit field:
    // three units of 1,000,000,000 show as 2,000,000,000.
    usedCapacity = static_cast<std::int32_t>(std::clamp<std::int64_t>(used, 0, 2'000'000'000));
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", usedCapacity, userData->formationCapacity);
    setLabelText(capacityLabel, text);
    capacityLabel->setColor(usedCapacity > userData->formationCapacity ? ember::Color3B::RED : ember::Color3B::WHITE);
}

void UnitSet::clearBoard(std::int32_t setNumber)
{
    // saveFormation writes to the set named here, so this has to come first.
    userData->currentFormation = setNumber - 1;
    // The units leave the board: none may stay in the hand.
    putBackHeldUnit();
    // Must run while placedUnits is still full, or the set would be saved empty.
    saveFormation();
    // The vector keeps the units alive through this loop; clearing it afterwards drops the board's
    // hold on them.
    for (Unit* unit : placedUnits) removeFromBoard(unit);
    placedUnits.clear();
    hideSelectCursor();
    if (unitListLayer) {
        for (Unit* unit : unitListLayer->units) unit->setJoined(false);
    }
}

void UnitSet::previousSet(ember::Ref*)
{
    // Both arrows are dead until the tutorial is finished.
    if (userData->tutorialProgress < kTutorialFinished) return;
    switchToSet(currentSetNumber <= 1 ? kFormationSetCount : currentSetNumber - 1);
}

void UnitSet::nextSet(ember::Ref*)
{
    if (userData->tutorialProgress < kTutorialFinished) return;
    switchToSet(currentSetNumber >= kFormationSetCount ? 1 : currentSetNumber + 1);
}

void UnitSet::switchToSet(std::int32_t setNumber)
{
    // Has to run with the old number: after the change below, the units on the board would be
    // written over the set being opened.
    clearBoard(currentSetNumber);
    currentSetNumber = setNumber;
    showSetNumber();
    // Quick taps would otherwise leave two moves pulling the marker to different dots.
    setMarker->stopAllActions();
    setMarker->runAction(ember::MoveTo::create(0.05f, setDotPositions[currentSetNumber - 1]));
    userData->currentFormation = currentSetNumber - 1;
    loadFormation();
    updateCapacity();
}

void UnitSet::showSetNumber()
{
    // Without a matching frame the previous number picture stays.
    if (ember::SpriteFrame* frame =
            ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(setFrameName(currentSetNumber))) {
        setNumberSprite->setSpriteFrame(frame);
    }
}

// The shadow is a child of the board, not of the unit, so whoever moves, fades or removes the unit
// must do the same to the shadow. The unit's z-order follows the rule of updateZOrder.
void UnitSet::standUnit(Unit* unit, const ember::Vec2& point)
{
    unit->setPosition(point);
    addChild(unit, static_cast<int>(1000.0f - point.y));
    if (ember::Sprite* shadow = unit->selectShadow) {
        shadow->setOpacity(200);
        shadow->setPosition(point);
        addChild(shadow, 9);
    }
}

// Takes only the nodes off the layer; callers remove the unit from placedUnits or release it
// themselves.
void UnitSet::removeFromBoard(Unit* unit)
{
    if (unit->selectShadow) removeChild(unit->selectShadow, true);
    removeChild(unit, true);
}

void UnitSet::markRosterUnit(std::int32_t unitId, bool joined)
{
    if (!unitListLayer) return;
    if (Unit* rosterUnit = unitListLayer->findUnit(unitId)) rosterUnit->setJoined(joined);
}

void UnitSet::hideSelectCursor()
{
    selectCursor->setPosition(kParkedCursor);
}

// Reads the unit's position and z-order as they are now, so call it after both have been updated.
void UnitSet::moveCursorOver(Unit* unit)
{
    selectCursor->setPosition(unit->getPosition().x, unit->getPosition().y + 100.0f);
    selectCursor->setLocalZOrder(unit->getLocalZOrder() + 1);
}

Unit* UnitSet::findPlacedUnit(std::int32_t unitId) const
{
    for (Unit* unit : placedUnits) {
        if (unit->unitId == unitId) return unit;
    }
    return nullptr;
}

// Accepts null, which lets touchEnded pass on a missed tile directly. A board unit being dragged
// keeps its homeTile and still counts as the occupant of its tile.
Unit* UnitSet::placedUnitOn(const MapTile* tile) const
{
    if (!tile) return nullptr;
    for (Unit* unit : placedUnits) {
        if (tileOf(unit) == tile) return unit;
    }
    return nullptr;
}

// Null for no unit, no home tile, or a home tile that is not a MapTile.
MapTile* UnitSet::tileOf(const Unit* unit)
{
    return unit ? dynamic_cast<MapTile*>(unit->battle.homeTile) : nullptr;
}

std::pair<std::string, std::string> UnitSet::nextPlacement() const
{
    std::string unitName;
    // Stops at the first name found. With roster units 0 and 1 on the board the result is
    // "formation.roster.2".
    for (std::size_t index = 0; index < userData->roster.size() && unitName.empty(); ++index) {
        const std::int32_t unitId = userData->roster[index].unitId;
        if (unitListLayer->findUnit(unitId) && !findPlacedUnit(unitId)) {
            unitName = "formation.roster." + std::to_string(index);
        }
    }
    // The tutorial's tiles in their order, then any.
    const MapTile* free = nullptr;
    // The loops run on after a hit, but the !free test keeps the first tile found.
    for (const auto& [column, row] : kTutorialTiles) {
        for (const MapTile* tile : tiles) {
            if (!free && tile->column == column && tile->row == row && !placedUnitOn(tile)) free = tile;
        }
    }
    for (const MapTile* tile : tiles) {
        if (!free && !placedUnitOn(tile)) free = tile;
    }
    if (unitName.empty() || !free) return {};
    return {unitName, free->getName()};
}
