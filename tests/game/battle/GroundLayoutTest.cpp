// The ground around the three map pieces: wherever the camera can take the
// window, at any width the design resolution gives, some picture shows,
// and no two show the same point (beyond the pixel they overlap by).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/GroundLayout.h"

namespace {

// The ground pictures as the art generator makes them.
const ember::Size kPicture(1440, 900);
constexpr float kFieldMargin = 2;

struct Window
{
    float width;
    float height;
};

// What the board lays for a window: its pieces as set-up places them.
GroundPlan planFor(const Window& window)
{
    GroundPlan plan;
    const float originX = window.width * 0.5f + 300.0f;
    plan.picture = kPicture;
    plan.step = ember::Vec2(kMapPieceStepX, kMapPieceStepY);
    plan.firstPiece = ember::Vec2(originX - kPicture.width / 2, 148.0f);
    plan.fieldMargin = kFieldMargin;
    plan.reach = ember::Rect(-window.width, -window.height, kCameraBoundsWidth + 2 * window.width,
                             kCameraBoundsHeight + 2 * window.height);
    return plan;
}

// How many of the pictures show the board point: the three pieces (only
// their union matters) and every part laid. `inset` shrinks each laid part
// by that much first.
int picturesAt(const GroundPlan& plan, const GroundLayout& layout, const ember::Vec2& point, float inset)
{
    int count = 0;
    for (int i = -1; i <= 1; ++i) {
        const ember::Rect piece(plan.firstPiece.x + plan.step.x * i, plan.firstPiece.y + plan.step.y * i,
                                plan.picture.width, plan.picture.height);
        if (piece.containsPoint(point)) {
            ++count;
            break;
        }
    }
    for (const auto* copies : {&layout.chain, &layout.field}) {
        for (const GroundCopy& copy : *copies) {
            for (const ember::Rect& part : copy.parts) {
                const ember::Rect shrunk(copy.origin.x + part.origin.x + inset, copy.origin.y + part.origin.y + inset,
                                         part.size.width - 2 * inset, part.size.height - 2 * inset);
                if (shrunk.size.width > 0 && shrunk.size.height > 0 && shrunk.containsPoint(point)) ++count;
            }
        }
    }
    return count;
}

class GroundLayoutTest : public ::testing::TestWithParam<Window>
{};

TEST_P(GroundLayoutTest, EveryPointTheCameraCanShowIsGroundOnce)
{
    const GroundPlan plan = planFor(GetParam());
    const GroundLayout layout = layGround(plan);
    const std::string window = std::to_string(static_cast<int>(GetParam().width)) + "x" +
                               std::to_string(static_cast<int>(GetParam().height));
    int uncovered = 0, twice = 0;
    // An odd step, so that points fall on no part's edge.
    for (float y = plan.reach.getMinY() + 0.37f; y < plan.reach.getMaxY(); y += 6.3f) {
        for (float x = plan.reach.getMinX() + 0.41f; x < plan.reach.getMaxX(); x += 6.3f) {
            const ember::Vec2 point(x, y);
            if (picturesAt(plan, layout, point, 0.0f) == 0) ++uncovered;
            if (picturesAt(plan, layout, point, 1.01f) > 1) ++twice;
        }
    }
    EXPECT_EQ(uncovered, 0) << window;
    EXPECT_EQ(twice, 0) << window;
    // The field's copies lie on its repeat, aligned with the pieces' own.
    for (const GroundCopy& copy : layout.field) {
        const ember::Vec2 cell = copy.origin + ember::Vec2(kFieldMargin, kFieldMargin) - plan.firstPiece;
        EXPECT_NEAR(std::remainder(cell.x, plan.step.x), 0.0f, 0.01f) << window;
        EXPECT_NEAR(std::remainder(cell.y, plan.step.y), 0.0f, 0.01f) << window;
    }
}

// The design sizes from 5:4 to 32:9, and 4:3 at a height of 768.
INSTANTIATE_TEST_SUITE_P(Windows, GroundLayoutTest,
                         ::testing::Values(Window{800, 640}, Window{960, 640}, Window{1024, 768},
                                           Window{1137.78f, 640}, Window{1517, 640}, Window{2275.5f, 640}));

TEST(GroundLayout, PartsOutsideLeaveWhatNoCoverHides)
{
    const std::vector<ember::Rect> parts =
        partsOutside(ember::Rect(0, 0, 100, 100), {ember::Rect(20, 20, 30, 30), ember::Rect(-10, 80, 200, 50)});
    float area = 0;
    for (const ember::Rect& part : parts) area += part.size.width * part.size.height;
    EXPECT_FLOAT_EQ(area, 100 * 100 - 30 * 30 - 100 * 20);
    EXPECT_TRUE(partsOutside(ember::Rect(0, 0, 10, 10), {ember::Rect(-5, -5, 30, 30)}).empty());
}

} // namespace
