// The class change page with the content pack, at the window shapes it is
// played in: its pictures fit the places it keeps beside the window's
// middle. At every turn of the ring each unit is drawn whole in the window,
// no unit's base lies under an arrow, and the unit in front stands clear of
// the arrows, the level bar, the skill boxes and every other unit; the
// tutorial's dialog on the page lies above the class in front, the arrows
// and the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/math/AffineTransform.h"
#include "game/model/Unit.h"
#include "game/party/ClassChangeLayer.h"
#include "game/party/FormationScene.h"
#include "game/party/UnitDetail.h"
#include "game/shell/ShellTestSupport.h"
#include "game/world/TutorialLayer.h"

namespace {

using ember::Rect;
using ember::Vec2;

// 3:2 (the design), 4:3 at two heights, 16:10, 16:9, a small 4:3 window
// and 21:9.
const ember::Size kRingWindows[] = {{960, 640}, {1024, 768}, {1280, 800}, {1366, 768}, {800, 600}, {2560, 1080}};

Rect shownBox(const ember::Node* node)
{
    return ember::RectApplyTransform(Rect(Vec2::ZERO, node->getContentSize()), node->getNodeToWorldTransform());
}

float area(const Rect& box)
{
    return std::max(0.0f, box.size.width) * std::max(0.0f, box.size.height);
}

Rect common(const Rect& a, const Rect& b)
{
    const float left = std::max(a.getMinX(), b.getMinX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    return Rect(left, bottom, std::min(a.getMaxX(), b.getMaxX()) - left, std::min(a.getMaxY(), b.getMaxY()) - bottom);
}

bool overlaps(const Rect& a, const Rect& b)
{
    return area(common(a, b)) > 0.0f;
}

bool liesWithin(const Rect& inner, const Rect& outer)
{
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

std::string describe(const Rect& box)
{
    return std::to_string(box.getMinX()) + "," + std::to_string(box.getMinY()) + " to " +
           std::to_string(box.getMaxX()) + "," + std::to_string(box.getMaxY());
}

// What a ring unit draws: its base and the picture of its figure (the
// picture's trimmed box, weapons and all).
Rect drawnBox(const Unit* unit)
{
    Rect box = shownBox(unit->selectShadow);
    const ember::Sprite* body = unit->sprite;
    const Rect picture = ember::RectApplyTransform(Rect(body->getOffsetPosition(), body->getTextureRect().size),
                                                   body->getNodeToWorldTransform());
    const float left = std::min(box.getMinX(), picture.getMinX());
    const float bottom = std::min(box.getMinY(), picture.getMinY());
    return Rect(left, bottom, std::max(box.getMaxX(), picture.getMaxX()) - left,
                std::max(box.getMaxY(), picture.getMaxY()) - bottom);
}

class ClassRingWindowTest : public shelltest::WindowSizeTest
{
protected:
    ClassChangeLayer* openPage()
    {
        UserData::getInstance()->completeTutorial();
        game()->formationReturnScene = kSceneWorldMap;
        start(ScreenId::Formation);
        runFor(1.0);
        FormationScene* screen = runningLayer<FormationScene>();
        if (!screen) return nullptr;
        screen->onDetail(nullptr);
        runFor(1.0);
        screen->onClassChange(screen->classChangeButton);
        runFor(1.0);
        return screen->unitDetail ? screen->unitDetail->classChangeLayer : nullptr;
    }

    // The boxes the page draws about the class in front, while they show.
    std::vector<std::pair<std::string, Rect>> boxesAboutTheFront(const ClassChangeLayer* page) const
    {
        std::vector<std::pair<std::string, Rect>> boxes{{"left arrow", shownBox(page->leftArrow)},
                                                        {"right arrow", shownBox(page->rightArrow)},
                                                        {"level bar", shownBox(page->levelLabel->getParent())}};
        for (std::size_t i = 0; i < page->skillBoxes.size(); ++i)
            boxes.emplace_back("skill box " + std::to_string(i), shownBox(page->skillBoxes[i]));
        const Rect window(Vec2::ZERO, design);
        std::erase_if(boxes, [&](const auto& box) { return !overlaps(box.second, window); });
        return boxes;
    }
};

TEST_P(ClassRingWindowTest, EveryUnitStandsInTheWindowItsBaseClearOfTheArrows)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    const Rect window(Vec2::ZERO, design);
    const Rect arrows[] = {shownBox(page->leftArrow), shownBox(page->rightArrow)};
    for (int turn = 0; turn < kRingPlaces; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn) + ", class " + std::to_string(page->selectedUnit->classId) +
                     " in front");
        std::vector<Rect> drawn(kRingPlaces);
        for (const auto& [index, unit] : page->classUnits) {
            const auto place = static_cast<std::size_t>(page->placeOf(index + 1));
            drawn[place] = drawnBox(unit);
            SCOPED_TRACE("place " + std::to_string(place) + " at " + describe(drawn[place]));
            EXPECT_TRUE(liesWithin(drawn[place], window));
            // The arrows may cross a weapon, never where a unit stands.
            for (const Rect& arrow : arrows) {
                EXPECT_FALSE(overlaps(shownBox(unit->selectShadow), arrow)) << "a base under an arrow";
            }
        }
        // The class on offer stands alone.
        for (int place = 1; place < kRingPlaces; ++place) {
            EXPECT_FALSE(overlaps(drawn[0], drawn[static_cast<std::size_t>(place)])) << "place " << place;
        }
        for (const auto& [name, box] : boxesAboutTheFront(page)) {
            EXPECT_FALSE(overlaps(drawn[0], box)) << "the front unit under the " << name;
        }
        page->rotateRight();
        runFor(0.4);
    }
}

TEST_P(ClassRingWindowTest, EveryClassNameStandsOnTheBarBesideItsLevel)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    const Rect bar = shownBox(page->levelLabel->getParent());
    for (int turn = 0; turn < kRingPlaces; ++turn) {
        const Rect level = shownBox(page->levelLabel);
        const Rect name = shownBox(page->classNameLabel);
        SCOPED_TRACE("class " + std::to_string(page->selectedUnit->classId) + ": " + describe(name) + " on " +
                     describe(bar));
        EXPECT_GE(level.getMinX(), bar.getMinX());
        EXPECT_LE(level.getMaxX(), name.getMinX());
        EXPECT_LE(name.getMaxX(), bar.getMaxX());
        page->rotateRight();
    }
}

TEST_P(ClassRingWindowTest, EveryLockedClassesConditionFitsItsBox)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    auto* condition = dynamic_cast<ember::Label*>(page->conditionLabel);
    ASSERT_NE(condition, nullptr);
    // Inside the box's frame, which reaches 8 in from its edges.
    constexpr float kFrame = 8.0f;
    const ember::Size box = page->lockBox->getContentSize();
    int locked = 0;
    for (int turn = 0; turn < kRingPlaces; ++turn, page->rotateRight()) {
        const std::int32_t classId = page->selectedUnit->classId;
        if (page->levelIn(classId) >= 1) continue;
        ++locked;
        condition->updateContent();
        const std::vector<float>& lines = condition->getLinesWidth();
        ASSERT_FALSE(lines.empty());
        SCOPED_TRACE("class " + std::to_string(classId) + ": " + condition->getString());
        // The lines stand centred on the box's middle.
        EXPECT_LE(*std::max_element(lines.begin(), lines.end()), box.width - 2 * kFrame);
        EXPECT_LE(condition->getTextDesiredHeight(), box.height - 2 * kFrame);
        EXPECT_EQ(condition->getPosition(), Vec2(box.width / 2, box.height / 2));
    }
    EXPECT_GT(locked, 0);
}

TEST_P(ClassRingWindowTest, TheTutorialsDialogLiesAboveTheClassInFront)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    // The tutorial as it stands when the class change button has been used.
    TutorialLayer* tutorial = TutorialLayer::create();
    ASSERT_NE(tutorial, nullptr);
    director->getRunningScene()->addChild(tutorial, 100);
    // Its wide dialog came up at the dialog before the class change button.
    UserData::getInstance()->tutorialProgress = 18;
    tutorial->waitingForTap = true;
    tutorial->typingState = kTutorialTextComplete;
    ASSERT_TRUE(tutorial->touchDialog());
    UserData::getInstance()->tutorialProgress = 20;
    tutorial->showStep16();
    runFor(1.0);
    ASSERT_TRUE(tutorial->wideDialog->isVisible());
    EXPECT_FALSE(tutorial->narrowDialog->isVisible());

    const Rect dialog = shownBox(tutorial->wideDialog);
    EXPECT_NEAR((dialog.getMinX() + dialog.getMaxX()) / 2, design.width / 2, 0.5f);
    EXPECT_NEAR((dialog.getMinY() + dialog.getMaxY()) / 2, design.height - 180, 0.5f);
    EXPECT_TRUE(liesWithin(dialog, Rect(Vec2::ZERO, design))) << describe(dialog);
    EXPECT_GE(dialog.getMinY(), drawnBox(page->selectedUnit).getMaxY());
    for (const auto& [name, box] : boxesAboutTheFront(page)) EXPECT_FALSE(overlaps(dialog, box)) << name;
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, ClassRingWindowTest, ::testing::ValuesIn(kRingWindows),
                         shelltest::windowSizeName);

} // namespace
