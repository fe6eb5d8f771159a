// The formation screen's own pieces where its layout puts them: the
// backdrop, the dimmer and the title, the five bottom buttons parked and
// slid in for the board view and moved for the detail view, and the pages
// at their z-orders and parking places.
#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/party/ItemTypeSelectLayer.h"
#include "game/party/MacroFolderLayer.h"

namespace {

using formationtest::FormationTest;
using formationtest::kHeight;
using formationtest::kWidth;
using ember::Vec2;

class FormationScreenLayoutTest : public FormationTest
{};

TEST_F(FormationScreenLayoutTest, ThePiecesAndTheButtonsOfBothViews)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    // The opening slides (0.5 s, then 0.2 s) done.
    frames(60);
    const float half = kWidth / 2;
    // The backdrop's pieces.
    EXPECT_EQ(screen->dimmer->getPosition(), Vec2(half, kHeight / 2));
    EXPECT_FLOAT_EQ(screen->dimmer->getScaleX(), kWidth / 128);
    EXPECT_FLOAT_EQ(screen->dimmer->getScaleY(), kHeight / 128);
    EXPECT_EQ(screen->dimmer->getOpacity(), 0);
    EXPECT_EQ(screen->dimmer->getLocalZOrder(), 2);
    EXPECT_EQ(screen->titleSprite->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(screen->titleSprite->getPosition(), Vec2(0, kHeight - 6));
    EXPECT_EQ(screen->titleSprite->getLocalZOrder(), 7);

    // The pages: z-orders and parking places.
    struct Page
    {
        const char* what;
        const ember::Node* node;
        int z;
        Vec2 position;
    };
    for (const Page& p : {Page{"board", screen->unitSet, 3, {0, 0}},
                          Page{"detail page", screen->unitDetail, 10, {-1.5f * kWidth, 0}},
                          Page{"status panel", screen->unitStatus, 11, {160 - half, kHeight / 2 + 15}},
                          Page{"grade panel", screen->itemTypeSelectLayer, 20, {-2000, 0}},
                          Page{"macro folders", screen->macroFolderLayer, 21, {-2000, 0}}}) {
        EXPECT_EQ(p.node->getLocalZOrder(), p.z) << p.what;
        EXPECT_EQ(p.node->getPosition(), p.position) << p.what;
    }

    // The five buttons in one menu at the bottom centre, the board view's
    // two slid in, the others parked.
    EXPECT_EQ(screen->confirmButton->getParent()->getPosition(), Vec2(half, 2));
    EXPECT_EQ(screen->confirmButton->getParent()->getLocalZOrder(), 8);
    struct Button
    {
        const char* what;
        const ember::MenuItemSprite* button;
        Vec2 anchor;
        Vec2 boardView;
        Vec2 detailView;
    };
    const Button buttons[] = {
        {"confirm", screen->confirmButton, {1, 0}, {half - 20, 10}, {half + 300, 10}},
        {"detail", screen->detailButton, {0.5f, 0}, {-half + 20, 10}, {-half - 300, 10}},
        {"back", screen->backButton, {0.5f, 0}, {half + 300, 10}, {half - 20, 10}},
        {"class change", screen->classChangeButton, {0.5f, 0}, {0, -100}, {0, 10}},
        {"discharge", screen->dischargeButton, {0, 0}, {-half - 300, 10}, {-half + 20, 10}},
    };
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->getAnchorPoint(), b.anchor) << b.what;
        EXPECT_EQ(b.button->getPosition(), b.boardView) << b.what;
    }
    // The detail button's caption at its right end.
    const ember::Node* caption = screen->detailButton->getChildren().back();
    EXPECT_EQ(caption->getAnchorPoint(), Vec2(1, 0));
    EXPECT_EQ(caption->getPosition(), Vec2(398, 0));

    screen->onDetail(screen->detailButton);
    frames(30);
    for (const Button& b : buttons) EXPECT_EQ(b.button->getPosition(), b.detailView) << b.what;
    EXPECT_EQ(screen->dimmer->getOpacity(), 220);
    EXPECT_EQ(screen->unitSet->getPosition(), Vec2(0, 2 * kHeight));
    EXPECT_EQ(screen->unitStatus->getPosition(), Vec2(2, kHeight / 2 + 15));
    // The title stays where it stood.
    EXPECT_EQ(screen->titleSprite->getOpacity(), 255);
}

} // namespace
