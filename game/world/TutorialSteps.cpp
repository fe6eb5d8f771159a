// Where the tutorial's arrow, highlight and picture point for each dialog:
// the arrangement that follows each progress value.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/world/TutorialLayer.h"

namespace {

constexpr float kSwaySeconds = 0.4f;
constexpr float kHighlightSeconds = 0.4f;
constexpr std::uint8_t kHighlightOpacity = 120;

} // namespace

const char* tutorialStopTarget(std::int32_t progress)
{
    switch (progress) {
    case 2: return "worldmap.formation";
    // Units dragged from the roster onto the board.
    case 4: return "formation.roster.0";
    case 7: return "formation.detail";
    // An item dragged from the inventory onto the unit.
    case 15: return "formation.items.cell.0";
    case 19: return "formation.classchange";
    case 23: return "formation.back";
    default: return "";
    }
}

void TutorialLayer::resetArrow()
{
    arrow->stopAllActions();
}

void TutorialLayer::swayArrow(const ember::Vec2& offset)
{
    arrow->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveBy::create(kSwaySeconds, offset), ember::MoveBy::create(kSwaySeconds, -offset))));
}

void TutorialLayer::showDragWithArrow(const ember::Vec2& from, const ember::Vec2& offset, float seconds,
                                      float fadeSeconds)
{
    arrow->setPosition(from);
    ember::Sprite* shown = arrow;
    arrow->runAction(ember::RepeatForever::create(ember::Sequence::create(
        ember::MoveTo::create(seconds, from + offset), ember::FadeOut::create(fadeSeconds),
        ember::CallFunc::create([shown, from] {
            shown->setPosition(from);
            shown->setOpacity(255);
        }))));
}

void TutorialLayer::arrangePointers(std::int32_t progress)
{
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    auto showHighlight = [this](const ember::Vec2& at) {
        highlight->setOpacity(0);
        highlight->setPosition(at);
        highlight->runAction(ember::FadeTo::create(kHighlightSeconds, kHighlightOpacity));
    };
    auto pointArrow = [this](const ember::Vec2& at, float rotation, const ember::Vec2& sway) {
        resetArrow();
        arrow->setOpacity(255);
        arrow->setFlippedX(false);
        arrow->setRotation(rotation);
        arrow->setPosition(at);
        swayArrow(sway);
    };

    switch (progress) {
    case 1:
        arrow->setPosition(300, 40);
        swayArrow(ember::Vec2(20, 0));
        break;
    case 3:
        arrow->setRotation(45);
        showDragWithArrow(ember::Vec2(w / 2 + 28, h - 228), ember::Vec2(100, -320), 1.4f, 0.4f);
        // The host's fade-in sets it again once the text shows.
        setWaitingForTap(false);
        break;
    case 6:
        arrow->setOpacity(255);
        arrow->setRotation(0);
        arrow->setPosition(300, 40);
        swayArrow(ember::Vec2(20, 0));
        break;
    case 9:
        arrow->setOpacity(255);
        arrow->setRotation(0);
        arrow->setPosition(w / 2 - 172, h / 2 + 202);
        swayArrow(ember::Vec2(20, 0));
        break;
    case 10:
        resetArrow();
        hide(arrow);
        showHighlight(ember::Vec2(w / 2 - 420, h / 2 + 40));
        break;
    case 11:
        showHighlight(ember::Vec2(w / 2 - 250, h / 2 + 40));
        break;
    case 12:
        highlight->setOpacity(0);
        hide(highlight);
        resetArrow();
        hide(arrow);
        macroMovePicture->setPosition(w / 2 - 148, h / 2 + 100);
        macroMovePicture->runAction(ember::FadeIn::create(0.4f));
        break;
    case 13:
        hide(macroMovePicture);
        break;
    case 14:
        hide(wideDialog);
        useLabel(narrowLabel);
        narrowDialog->setPosition(150, 300);
        resetArrow();
        arrow->setFlippedX(false);
        arrow->setRotation(45);
        showDragWithArrow(ember::Vec2(w / 2 + 380, h / 2 + 180), ember::Vec2(-380, -320), 2.8f, 0.6f);
        break;
    case 17:
        pointArrow(ember::Vec2(w / 2 + 180, h / 2 - 100), -90, ember::Vec2(0, 20));
        break;
    case 18:
        hide(narrowDialog);
        useLabel(wideLabel);
        wideDialog->setPosition(w / 2, h - 180);
        pointArrow(ember::Vec2(w / 2 + 150, 40), 0, ember::Vec2(20, 0));
        break;
    case 22:
        pointArrow(ember::Vec2(w - 300, 40), 0, ember::Vec2(-20, 0));
        arrow->setFlippedX(true);
        break;
    default:
        break;
    }
}
