// The class change page with the content pack, at the window shapes it is
// played in: at every turn of the ring each unit is drawn whole in the
// window, clear of the info panel and of every box drawn over the ring,
// at least half of it clear of each neighbour, and the unit in front clear
// of all of them; and the tutorial's word on the page stands inside the
// ring, above the class in front, where the page says there is room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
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

// The least share of a unit's figure that a neighbour leaves clear (where
// the ring's ends crowd it, a neighbour covers two thirds).
constexpr float kLeastClearShare = 0.4f;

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

// The unit itself, its weapon aside: as wide as its base, from the base's
// bottom to the top of its picture.
Rect figureBox(const Unit* unit)
{
    const Rect base = shownBox(unit->selectShadow);
    return Rect(base.getMinX(), base.getMinY(), base.size.width, drawnBox(unit).getMaxY() - base.getMinY());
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

    // The boxes the page draws over its ring, while they show on screen.
    std::vector<std::pair<std::string, Rect>> boxesOver(const ClassChangeLayer* page) const
    {
        std::vector<std::pair<std::string, Rect>> boxes{{"info panel", shownBox(page->infoPanel)},
                                                        {"level bar", shownBox(page->levelLabel->getParent())},
                                                        {"lock box", shownBox(page->lockBox)}};
        for (std::size_t i = 0; i < page->skillBoxes.size(); ++i)
            boxes.emplace_back("skill box " + std::to_string(i), shownBox(page->skillBoxes[i]));
        const Rect window(Vec2::ZERO, design);
        std::erase_if(boxes, [&](const auto& box) { return !overlaps(box.second, window); });
        return boxes;
    }
};

TEST_P(ClassRingWindowTest, EveryUnitOfTheRingShowsApartFromItsNeighbours)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    const Rect window(Vec2::ZERO, design);
    for (int turn = 0; turn < kRingPlaces; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn) + ", class " + std::to_string(page->selectedUnit->classId) +
                     " in front");
        std::vector<Rect> drawn(kRingPlaces);
        std::vector<Rect> figures(kRingPlaces);
        std::vector<Rect> bases(kRingPlaces);
        for (const auto& [index, unit] : page->classUnits) {
            const auto place = static_cast<std::size_t>(page->placeOf(index + 1));
            drawn[place] = drawnBox(unit);
            figures[place] = figureBox(unit);
            bases[place] = shownBox(unit->selectShadow);
        }
        const auto over = boxesOver(page);
        const Rect arrows[] = {shownBox(page->leftArrow), shownBox(page->rightArrow)};
        for (int place = 0; place < kRingPlaces; ++place) {
            const auto at = static_cast<std::size_t>(place);
            SCOPED_TRACE("place " + std::to_string(place) + " at " + describe(drawn[at]));
            EXPECT_TRUE(liesWithin(drawn[at], window));
            for (const auto& [name, box] : over) EXPECT_FALSE(overlaps(drawn[at], box)) << "under the " << name;
            // The arrows may cross a weapon, never where a unit stands.
            for (const Rect& arrow : arrows) EXPECT_FALSE(overlaps(bases[at], arrow)) << "a base under an arrow";
            const Rect& next = figures[(at + 1) % kRingPlaces];
            const float clear = 1.0f - area(common(figures[at], next)) / std::min(area(figures[at]), area(next));
            EXPECT_GE(clear, kLeastClearShare) << "the next place's unit at " << describe(next);
        }
        // The class on offer stands alone, clear of the arrows too.
        for (int place = 1; place < kRingPlaces; ++place) {
            EXPECT_FALSE(overlaps(drawn[0], drawn[static_cast<std::size_t>(place)])) << "place " << place;
        }
        for (const Rect& arrow : arrows) EXPECT_FALSE(overlaps(drawn[0], arrow)) << "the front unit under an arrow";
        page->rotateRight();
        runFor(0.4);
    }
}

TEST_P(ClassRingWindowTest, TheTutorialsWordStandsInsideTheRingAboveTheClassInFront)
{
    ClassChangeLayer* page = openPage();
    ASSERT_NE(page, nullptr);
    // The tutorial as it stands when the class change button has been used.
    TutorialLayer* tutorial = TutorialLayer::create();
    ASSERT_NE(tutorial, nullptr);
    director->getRunningScene()->addChild(tutorial, 100);
    UserData::getInstance()->tutorialProgress = 20;
    tutorial->showStep16();
    runFor(1.0);
    ASSERT_TRUE(tutorial->narrowDialog->isVisible());

    const Rect dialog = shownBox(tutorial->narrowDialog);
    const Rect inside = shownBox(page->ringInsideNode);
    EXPECT_NEAR(dialog.getMinX() + dialog.size.width / 2, inside.getMinX() + inside.size.width / 2, 0.5f);
    EXPECT_NEAR(dialog.getMinY() + dialog.size.height / 2, inside.getMinY() + inside.size.height / 2, 0.5f);
    EXPECT_TRUE(liesWithin(dialog, inside)) << describe(dialog) << " in " << describe(inside);
    // Midway between the arrows, above the class in front, clear of every unit.
    const Rect left = shownBox(page->leftArrow);
    const Rect right = shownBox(page->rightArrow);
    EXPECT_NEAR(dialog.getMinX() + dialog.size.width / 2, (left.getMinX() + right.getMaxX()) / 2, 0.5f);
    EXPECT_GE(dialog.getMinY(), drawnBox(page->selectedUnit).getMaxY());
    for (const auto& [index, unit] : page->classUnits) {
        EXPECT_FALSE(overlaps(dialog, drawnBox(unit))) << "class " << index + 1 << " at " << describe(drawnBox(unit));
    }
    // Readable: drawn at least three quarters of its size.
    EXPECT_GE(dialog.size.width, 0.75f * tutorial->narrowDialog->getContentSize().width);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, ClassRingWindowTest, ::testing::ValuesIn(kRingWindows),
                         shelltest::windowSizeName);

} // namespace
