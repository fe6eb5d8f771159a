// The gate's shops drawn with the build's art: the macro shop for a player
// who owns only the first codes (the gallery's own gate is a veteran's, who
// owns them all), one of its rows bought during the visit, where every name
// and price reads, 4.5:1 or more against what is drawn under it, the grey of
// a row sold out included; and the item shop at the widest window, where a
// pack's "x10" lies across the lower right corner of its slot and no edge of
// the slot may run under its letters.
#include <gtest/gtest.h>

#include <algorithm>

#include "DrawnScreenTest.h"
#include "GalleryShot.h"
#include "GalleryTour.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/text/Label.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/Item.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

DungeonGateScene* runningGate(GalleryView& view)
{
    for (ember::Node* child : view.runningScene()->getChildren())
        if (auto* gate = dynamic_cast<DungeonGateScene*>(child)) return gate;
    return nullptr;
}

class GateShopsDrawnTest : public DrawnScreenTest
{
protected:
    // The gate of a settled game, with the panel of that button open.
    DungeonGateScene* openGatePanel(const std::string& button)
    {
        std::string error;
        EXPECT_TRUE(prepareSave(SaveSetup::Settled, error)) << error;
        EXPECT_TRUE(view->show(createScreen(ScreenId::DungeonGate)));
        view->seconds(1.5f);
        EXPECT_TRUE(view->tap(button));
        view->seconds(1.5f);
        return runningGate(*view);
    }
};

TEST_F(GateShopsDrawnTest, EveryMacroRowsNameAndPriceReadsASoldOutOneToo)
{
    DungeonGateScene* gate = openGatePanel("gate.macroshop");
    ASSERT_NE(gate, nullptr);
    MacroShopLayer* shop = gate->macroShop;
    ASSERT_NE(shop, nullptr);
    ASSERT_GT(shop->codes.size(), 10u) << "a full first page";

    // The third row's code bought while the shop is open.
    std::vector<std::int32_t>& owned = UserData::getInstance()->ownedMacroCodes;
    owned.push_back(shop->rowCodes[2]);
    std::sort(owned.begin(), owned.end());
    shop->refreshPage();
    ASSERT_EQ(labelText(shop->priceLabels[2]), "Sold Out");

    const ScreenShot shot = shootScreen(*view, false);
    int rowLabels = 0;
    for (const SurveyedLabel& label : shot.survey.labels) {
        const ember::Node* node = label.node;
        const bool onARow = std::count(shop->nameLabels.begin(), shop->nameLabels.end(), node) +
                                std::count(shop->priceLabels.begin(), shop->priceLabels.end(), node) >
                            0;
        if (!onARow) continue;
        ++rowLabels;
        EXPECT_GE(labelContrast(shot, label), kMinTextContrast) << label.subject << " at " << describe(label.textBox);
    }
    EXPECT_EQ(rowLabels, 20) << "ten rows' names and prices";
}

class WidestItemShopDrawnTest : public GateShopsDrawnTest
{
protected:
    std::pair<int, int> viewSize() const override { return {3440, 1440}; }
};

TEST_F(WidestItemShopDrawnTest, NoEdgeOfAPacksSlotRunsUnderItsX10)
{
    DungeonGateScene* gate = openGatePanel("gate.itemshop");
    ASSERT_NE(gate, nullptr);
    ItemShopLayer* shop = gate->itemShop;
    ASSERT_NE(shop, nullptr);
    // The consumables' pictures drawn clear, their words kept: what lies
    // under the words is then the slot and the shelf alone.
    for (Item* item : shop->items) {
        if (item->type != kItemConsumable || !item->icon) continue;
        item->icon->setCascadeOpacityEnabled(false);
        item->icon->setOpacity(0);
    }
    const ScreenShot shot = shootScreen(*view, false);
    int packs = 0;
    for (const SurveyedLabel& label : shot.survey.labels) {
        if (label.text != "x10") continue;
        ++packs;
        EXPECT_GE(labelContrast(shot, label), kMinTextContrast) << label.subject;
        EXPECT_LE(shadeUnder(shot, label), kMostShadeUnderWords) << label.subject << " at " << describe(label.textBox);
    }
    EXPECT_EQ(packs, 4) << "the four packs of ten";
}

} // namespace
