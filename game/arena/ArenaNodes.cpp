/*
 * Gives the arena's screens their common text styles, labels, flags and small formations, and puts
 * the box for an uncounted match on a battle screen. The helpers keep no state of their own, but
 * flags depend on the sprite frames loaded at the time of the call, so the sheets have to be
 * loaded first. New flag sprites and changed ones both take their frame from flagFrameName and so
 * fall back alike.
 */
#include "game/arena/ArenaNodes.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "game/arena/ArenaStandingView.h"
#include "game/model/ClassTable.h"
#include "game/model/GameData.h"

namespace {

constexpr const char* kEmptyFlagFrame = "nation_empty.png";
constexpr std::int32_t kTextNotCounted = 21383;
constexpr const char* kNotCountedName = "arena.match.notCounted";
// Where the points box stands on the battle screen, and above what.
constexpr float kPointsBelowMiddle = 135.0f;
constexpr int kPointsZOrder = 1001;

bool hasFrame(const std::string& name)
{
    return ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

} // namespace

ember::Node* arenaNumberLabel(BoardArt& art, const std::string& text, const TextStyle& style)
{
    return art.label(text, kArenaNumberFont, style);
}

ember::Node* arenaRankLabel(BoardArt& art, std::int32_t ranking, const TextStyle& style)
{
    // Created empty and filled through showArenaRank, so the first place and later ones get their
    // words from the same code.
    ember::Node* label = arenaNumberLabel(art, "", style);
    showArenaRank(label, ranking);
    return label;
}

void showArenaRank(ember::Node* label, std::int32_t ranking)
{
    setLabelText(label, arenaRankText(ranking));
}

TextStyle arenaRankStyle(float fontSize, int outline)
{
    // The style carries no colour: the caller sets kArenaRankColor on the label itself, as the
    // versus screen's plates do.
    TextStyle style;
    style.fontSize = fontSize;
    style.outline = outline;
    style.shadow = true;
    style.shadowOffset = ember::Size(1.0f, -1.0f);
    style.shadowBlur = 3;
    return style;
}

TextStyle arenaShadowStyle(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    return style;
}

TextStyle arenaCommentStyle()
{
    TextStyle style = arenaShadowStyle(16.0f);
    style.box = ember::Size(250.0f, 110.0f);
    style.horizontalAlignment = 1;
    style.verticalAlignment = 1;
    return style;
}

float arenaFontOffset()
{
    // Callers add this to a label's y when they place it; labels already placed do not follow a
    // later change.
    return GameData::getInstance()->labelOffsetY;
}

ember::Node* placeNode(ember::Node* parent, ember::Node* node, const ember::Vec2& anchor, const ember::Vec2& position,
                       int zOrder)
{
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    parent->addChild(node, zOrder);
    return node;
}

std::string flagFrameName(const std::string& nation)
{
    // The reply handler lets only plain codes through, so the name is safe
    // to look up; a code without a picture shows the empty flag.
    const std::string frame = nation + ".png";
    return !nation.empty() && hasFrame(frame) ? frame : kEmptyFlagFrame;
}

ember::Sprite* makeFlagSprite(BoardArt& art, const std::string& nation)
{
    return art.frameSprite(flagFrameName(nation));
}

void setFlagSprite(ember::Sprite* sprite, const std::string& nation)
{
    if (!sprite) return;
    // Stopped first, because a fade still running would go on changing the opacity set at the end.
    // When no frame is found, the old picture stays and is still made fully visible.
    sprite->stopAllActions();
    if (ember::SpriteFrame* frame =
            ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(flagFrameName(nation))) {
        sprite->setSpriteFrame(frame);
    }
    sprite->setOpacity(255);
}

ember::Node* addFigureCaption(BoardArt& art, ember::Node* parent, const std::string& frame, float rightEdge,
                              float lineY)
{
    // Anchored at the middle of its right edge, so a wider caption grows to the left, away from
    // the figure.
    return placeNode(parent, art.frameSprite(frame), ember::Vec2(1.0f, 0.5f), ember::Vec2(rightEdge, lineY), 3);
}

ember::Vec2 miniatureSlotPosition(const ember::Vec2& origin, const ArenaFormationSlot& slot)
{
    // A column further is 30 right and 15 up, a row further 30 left and 15 up. Column 2, row 1
    // stands at the origin plus (30, 45).
    return {origin.x + static_cast<float>((slot.column - slot.row) * 30),
            origin.y + static_cast<float>((slot.column + slot.row) * 15)};
}

void addFormationMiniature(BoardArt& art, ember::Node* parent, const std::vector<ArenaFormationSlot>& formation,
                           const ember::Vec2& origin)
{
    for (const ArenaFormationSlot& slot : formation) {
        ember::Sprite* unit = art.frameSprite("battleForm_" + getClassKey(slot.classId) + ".png");
        const ember::Vec2 position = miniatureSlotPosition(origin, slot);
        unit->setPosition(position);
        // A lower unit is drawn later: y = 45 gives 955, y = 15 gives 985 and so stands in front.
        // Slots with the same sum of column and row share one order.
        parent->addChild(unit, 1000 - static_cast<int>(position.y));
    }
}

void showMatchNotCounted(ember::Node* battleScreen)
{
    // Only on a screen that is shown: one built and never entered runs no
    // action, and would hold its fade for good.
    if (!battleScreen || !battleScreen->isRunning() || battleScreen->getChildByName(kNotCountedName)) return;
    BoardArt art(BoardArt::Mode::Full, "arena");
    art.loadSheet(kArenaSheet);
    const ember::Size visible = ember::Director::getInstance()->getVisibleSize();
    ember::Sprite* box = art.frameSprite("arena_notCountedBG.png");
    // The check at the top looks for this name; without it a second call would add a second box.
    box->setName(kNotCountedName);
    box->setPosition(visible.width / 2.0f, visible.height / 2.0f - kPointsBelowMiddle);
    box->setOpacity(0);
    // The words are a child of the box, so the opacity has to cascade for them to fade in with it.
    box->setCascadeOpacityEnabled(true);
    battleScreen->addChild(box, kPointsZOrder);
    const ember::Size size = box->getContentSize();
    TextStyle style = arenaShadowStyle(18.0f);
    // Leaves 10 points free at each side: a box 300 wide gives lines of 280. A sprite without a
    // width gets lines of 460 instead of a negative width.
    style.box = ember::Size(size.width > 0.0f ? size.width - 20.0f : 460.0f, 0.0f);
    style.horizontalAlignment = 1;
    ember::Node* words = languageLabel(art, GameData::getInstance()->getLocalString(kTextNotCounted), style);
    words->setPosition(size.width / 2.0f, size.height / 2.0f + arenaFontOffset());
    box->addChild(words, 2);
    box->runAction(ember::FadeIn::create(0.5f));
}
