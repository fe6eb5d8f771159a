// The gate's macro shop drawn with the build's art for a player who owns
// only the first codes (the gallery's own gate is a veteran's, who owns
// them all), one of its rows bought during the visit: every name and price
// reads, 4.5:1 or more against what is drawn under it, the grey of a row
// sold out included.
#include <gtest/gtest.h>

#include <algorithm>

#include "DrawnScreenTest.h"
#include "GalleryShot.h"
#include "GalleryTour.h"
#include "ember/2d/Scene.h"
#include "ember/2d/text/Label.h"
#include "game/gate/DungeonGateScene.h"
#include "game/gate/MacroShopLayer.h"
#include "game/router/ScreenRouter.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"

namespace {

class MacroShopDrawnTest : public DrawnScreenTest
{};

DungeonGateScene* runningGate(GalleryView& view)
{
    for (ember::Node* child : view.runningScene()->getChildren())
        if (auto* gate = dynamic_cast<DungeonGateScene*>(child)) return gate;
    return nullptr;
}

TEST_F(MacroShopDrawnTest, EveryRowsNameAndPriceReadsASoldOutOneToo)
{
    std::string error;
    ASSERT_TRUE(prepareSave(SaveSetup::Settled, error)) << error;
    ASSERT_TRUE(view->show(createScreen(ScreenId::DungeonGate)));
    view->seconds(1.5f);
    ASSERT_TRUE(view->tap("gate.macroshop"));
    view->seconds(1.5f);
    DungeonGateScene* gate = runningGate(*view);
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

} // namespace
