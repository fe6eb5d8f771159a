// How the tutorial's arrow, highlight, picture and panels stand for each
// dialog, and what each dialog asks the player to use.
#include <string>
#include <utility>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/model/NewGame.h"
#include "game/world/TutorialLayer.h"

namespace {

constexpr float kSwaySeconds = 0.4f;
// The arrow of a shown drag is turned to point down and to the left.
constexpr float kDragArrowRotation = 45.0f;
constexpr float kHighlightFadeSeconds = 0.4f;
constexpr std::uint8_t kHighlightOpacity = 120;
constexpr float kPictureFadeSeconds = 0.4f;

TutorialHint tapHint(const char* target)
{
    return {target, ""};
}

TutorialHint dragHint(const char* target, std::string drop)
{
    return {target, std::move(drop)};
}

// The board's node for a tile, as the formation screen names it.
std::string tileName(const BoardTile& tile)
{
    return "formation.tile." + std::to_string(tile.column) + "." + std::to_string(tile.row);
}

} // namespace

const ember::Node* findShownNode(const ember::Node* node, const std::string& name)
{
    if (!node || !node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (const ember::Node* child : node->getChildren()) {
        if (const ember::Node* found = findShownNode(child, name)) return found;
    }
    return nullptr;
}

TutorialHint tutorialHint(std::int32_t progress)
{
    switch (progress) {
    // "Tap the formation button."
    case 1: return tapHint("worldmap.formation");
    // The units dragged from the roster onto the board.
    case 3: return dragHint("formation.roster.0", tileName(kTutorialTiles[0]));
    case 6: return tapHint("formation.detail");
    // The first item of the bag worn by the unit shown.
    case 15: return dragHint("formation.items.cell.0", "formation.portrait");
    case 17: return tapHint("formation.levelup");
    case 18: return tapHint("formation.classchange");
    // The back button, from the dialog that asks for it: the formation
    // screen takes it only from progress 23, so the dialog before it points
    // at nothing and is read on with a tap.
    case 22: return tapHint("formation.back");
    default: return {};
    }
}

void TutorialLayer::showPlacing(const std::string& unit, const std::string& tile)
{
    // Only while the hint is a drag onto the board.
    if (_hintDrop.empty() || unit.empty() || tile.empty() || progress() > 4) return;
    setHint(unit, tile);
}

void TutorialLayer::resetArrow()
{
    arrow->stopAllActions();
}

void TutorialLayer::showArrow(const ember::Vec2& at, float rotation, bool mirrored)
{
    arrow->setFlippedX(mirrored);
    arrow->setRotation(rotation);
    arrow->setOpacity(255);
    show(arrow, at);
}

void TutorialLayer::swayArrow(const ember::Vec2& offset)
{
    arrow->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveBy::create(kSwaySeconds, offset), ember::MoveBy::create(kSwaySeconds, -offset))));
}

void TutorialLayer::showDragArrow(const ember::Vec2& from, ember::FiniteTimeAction* move, float fadeSeconds)
{
    ember::Sprite* shown = arrow;
    arrow->runAction(ember::RepeatForever::create(ember::Sequence::create(
        move, ember::FadeOut::create(fadeSeconds), ember::CallFunc::create([shown, from] {
            shown->setPosition(from);
            shown->setOpacity(255);
        }))));
}

void TutorialLayer::showHighlight(const ember::Vec2& at)
{
    highlight->stopAllActions();
    highlight->setOpacity(0);
    show(highlight, at);
    highlight->runAction(ember::FadeTo::create(kHighlightFadeSeconds, kHighlightOpacity));
}

void TutorialLayer::arrangePointers(std::int32_t p)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    switch (p) {
    case 1:
        show(arrow, ember::Vec2(300, 40));
        swayArrow(ember::Vec2(20, 0));
        break;
    case 3: {
        const ember::Vec2 from(w / 2 + 28, h - 228);
        arrow->setRotation(kDragArrowRotation);
        show(arrow, from);
        showDragArrow(from, ember::MoveTo::create(1.4f, ember::Vec2(w / 2 + 128, h - 548)), 0.4f);
        // The caller waits for the tap again once the dialog is up.
        setWaitingForTap(false);
        break;
    }
    case 6:
        showArrow(ember::Vec2(300, 40), 0, arrow->isFlippedX());
        swayArrow(ember::Vec2(20, 0));
        break;
    case 9:
        showArrow(ember::Vec2(w / 2 - 172, h / 2 + 202), 0, arrow->isFlippedX());
        swayArrow(ember::Vec2(20, 0));
        break;
    case 10:
        resetArrow();
        hide(arrow);
        showHighlight(ember::Vec2(w / 2 - 420, h / 2 + 40));
        break;
    case 11: showHighlight(ember::Vec2(w / 2 - 250, h / 2 + 40)); break;
    case 12:
        highlight->stopAllActions();
        highlight->setOpacity(0);
        hide(highlight);
        resetArrow();
        hide(arrow);
        macroMovePicture->setOpacity(0);
        show(macroMovePicture, ember::Vec2(w / 2 - 148, h / 2 + 100));
        macroMovePicture->runAction(ember::FadeIn::create(kPictureFadeSeconds));
        break;
    case 13: hide(macroMovePicture); break;
    case 14: {
        hide(wideDialog);
        useLabel(narrowLabel);
        show(narrowDialog, ember::Vec2(150, 300));
        resetArrow();
        const ember::Vec2 from(w / 2 + 380, h / 2 + 180);
        showArrow(from, kDragArrowRotation, false);
        showDragArrow(from, ember::MoveBy::create(2.8f, ember::Vec2(-380, -320)), 0.6f);
        break;
    }
    case 17:
        resetArrow();
        showArrow(ember::Vec2(w / 2 + 180, h / 2 - 100), -90, false);
        swayArrow(ember::Vec2(0, 20));
        break;
    case 18:
        hide(narrowDialog);
        useLabel(wideLabel);
        show(wideDialog, ember::Vec2(w / 2, h - 180));
        resetArrow();
        showArrow(ember::Vec2(w / 2 + 150, 40), 0, false);
        swayArrow(ember::Vec2(20, 0));
        break;
    case 22:
        resetArrow();
        showArrow(ember::Vec2(w - 300, 40), 0, true);
        swayArrow(ember::Vec2(-20, 0));
        break;
    default: break;
    }
    const TutorialHint hint = tutorialHint(p);
    setHint(hint.target, hint.drop);
}
