// The gate's hub and its four panels laid out at every design size the app
// picks: each table lists the nodes of one screen with the place, anchor,
// z-order and lettering its layout gives them, worked out from the visible
// width W and height H.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "GateTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/app/DesignResolution.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/GateModes.h"
#include "game/gate/HireUnitLayer.h"
#include "game/gate/ItemShopLayer.h"
#include "game/gate/ItemShopStock.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"
#include "game/ui/BattleText.h"
#include "game/ui/ConsumableSlotRow.h"

namespace {

using gatetest::GateTest;
using ember::Color3B;
using ember::Vec2;

// The face for prices and page numbers; other labels leave the font empty and get the language's.
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";

// How a label is lettered: its font's size, outline and shadow, its colour,
// and the box it wraps in (zero for none).
struct Lettering
{
    float size = 0;
    int outline = 0;
    // A shadow has one offset in these layouts, (2, -2), so the table only says whether there is
    // one.
    bool shadow = false;
    Color3B colour = Color3B::WHITE;
    ember::Size box;
    // Empty: the language's font.
    std::string font;
};

// One node as its layout places it; no z-order or lettering to check when
// they are left out.
struct Placed
{
    // Goes into the failure trace, the only way to tell which row of a long table is wrong.
    std::string what;
    const ember::Node* node = nullptr;
    // In the parent's coordinates, so a label on a board has the same numbers at each window size
    // unless the board itself changes.
    Vec2 position;
    Vec2 anchor;
    std::optional<int> z;
    std::optional<Lettering> lettering;
};

// Compares the style that labelStyle reads from the node, which works for a label that is not
// drawn too; only the font file needs a real Label.
void expectLettering(const Placed& placed, const Lettering& lettering)
{
    const std::optional<TextStyle> style = labelStyle(placed.node);
    // Leaves this helper only: the table's next row is still checked.
    ASSERT_TRUE(style) << "not a label";
    // Drawn (where the fonts are at hand), a label shows its font as well.
    if (const auto* drawn = dynamic_cast<const ember::Label*>(placed.node)) {
        const std::string font = lettering.font.empty() ? GameData::getInstance()->fontPath : lettering.font;
        EXPECT_EQ(drawn->getTTFConfig().fontFilePath, font);
    }
    EXPECT_FLOAT_EQ(style->fontSize, lettering.size);
    EXPECT_EQ(style->outline, lettering.outline);
    EXPECT_EQ(style->shadow, lettering.shadow);
    // The offset is compared only when a shadow is expected.
    if (lettering.shadow) {
        EXPECT_EQ(style->shadowOffset, ember::Size(2, -2));
    }
    EXPECT_EQ(placed.node->getColor(), lettering.colour);
    EXPECT_EQ(style->box, lettering.box);
}

// Checks a table row by row. Places may differ by 0.01, which covers float rounding in sums of
// halves; anchors and z-orders must match exactly.
void expectPlaced(const std::vector<Placed>& table)
{
    for (const Placed& placed : table) {
        SCOPED_TRACE(placed.what);
        // A missing node ends the whole table, so the rows after it are not checked until this one
        // is found.
        ASSERT_NE(placed.node, nullptr);
        EXPECT_NEAR(placed.node->getPosition().x, placed.position.x, 0.01f);
        EXPECT_NEAR(placed.node->getPosition().y, placed.position.y, 0.01f);
        EXPECT_EQ(placed.node->getAnchorPoint(), placed.anchor);
        if (placed.z) {
            EXPECT_EQ(placed.node->getLocalZOrder(), *placed.z);
        }
        if (placed.lettering) expectLettering(placed, *placed.lettering);
    }
}

// The child of a node that shows a text; of several, the one nearest to a
// point.
const ember::Node* childWithText(const ember::Node* parent, const std::string& text, const Vec2& near = Vec2::ZERO)
{
    const ember::Node* found = nullptr;
    for (const ember::Node* child : parent->getChildren()) {
        // Only direct children are searched, so the caller has to pass the node the label hangs
        // on.
        if (labelText(child) != text) continue;
        // Strictly nearer, so of two at the same distance the first child stays.
        if (!found || child->getPosition().distance(near) < found->getPosition().distance(near)) found = child;
    }
    // The failure names the text that was looked for; the null returned then fails the row in
    // expectPlaced as well.
    if (!found) ADD_FAILURE() << "no \"" << text << "\"";
    return found;
}

const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kLowerLeft(0.0f, 0.0f);
const Vec2 kLowerRight(1.0f, 0.0f);

// Opens the gate anew for each design size and hands the size to the test's check, which works out
// the expected places from it.
class GateLayoutTest : public GateTest
{
protected:
    // The design sizes of the windows players have (1280 x 800 gives
    // 1024 x 640, 2560 x 1080 a wide 1517 x 640, 1280 x 1024 the 4:3 band's
    // 853 x 640).
    static std::vector<ember::Size> designSizes()
    {
        std::vector<ember::Size> sizes;
        // Window sizes; designResolutionFor turns each into the design size the layout is worked
        // out from.
        for (const ember::Size window : {ember::Size(960, 640), ember::Size(1024, 768), ember::Size(1136, 640),
                                         ember::Size(1280, 800), ember::Size(2560, 1080), ember::Size(1280, 1024)})
            sizes.push_back(designResolutionFor(window));
        return sizes;
    }

    static std::string sizeName(const ember::Size& size)
    {
        // The casts drop any fraction; the text only labels the trace.
        return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
    }

    // The gate opened at every design size, the panel of a button open and
    // settled (none for the hub), checked in a window W x H.
    void atEveryDesignSize(const std::string& panel, const std::function<void(float w, float h)>& check)
    {
        for (const ember::Size& size : designSizes()) {
            SCOPED_TRACE(sizeName(size));
            // Before the gate opens, because its layout is worked out from the size in force then.
            // Setting it afterwards would leave the nodes at the previous size's places.
            view->setDesignResolutionSize(size.width, size.height, ember::ResolutionPolicy::SHOW_ALL);
            openGate();
            // Returning here skips the sizes that are left as well.
            ASSERT_NE(gate, nullptr);
            if (!panel.empty()) {
                ASSERT_TRUE(tapButton(panel));
                // A panel still sliding would be measured on its way and not at its place.
                settle();
            }
            // The check is a void callback, so an ASSERT inside it ends that size only and the
            // loop goes on.
            check(size.width, size.height);
        }
    }
};

TEST_F(GateLayoutTest, TheHub)
{
    atEveryDesignSize("", [this](float w, float h) {
        // The layout cuts to whole units towards zero: at W = 853, -426.5 becomes -426. A floor
        // would give -427 and miss by one.
        const float x0 = std::trunc(-w / 2);
        const float y0 = std::trunc(h - 118);
        // Sizes are taken from the nodes themselves, so rows that centre something on a board
        // follow its picture.
        const ember::Size board = gate->gateBoard->getContentSize();
        const ember::Size door = gate->gateButton->getContentSize();
        const ember::Size bless = gate->blessBoard->getContentSize();
        const ember::Size longBar = gate->longButtons[0]->getContentSize();
        const Lettering boardTitle{14, 2, true, Color3B(177, 177, 177)};
        const Lettering heading{14, 2, true, Color3B(211, 174, 130)};
        const Lettering record{18, 0, true, Color3B(255, 195, 33)};
        // The main menu sits at W / 2 and its buttons count from there: at W = 960 the formation
        // button's 20 - 480 = -460 is 20 from the left edge. In the hub the consumable slots wait
        // 200 below the window and the inventory notice beyond its left edge.
        std::vector<Placed> table = {
            {"background", gate->background, {w / 2, h}, {0.5f, 1.0f}, 1},
            {"main menu", gate->mainMenu, {w / 2, 2}, kCentre, 8},
            {"formation button", gate->formationButton, {20 - w / 2, 10}, kLowerLeft},
            {"world button", gate->worldButton, {w / 2 - 20, 10}, kLowerRight},
            {"gate board", gate->gateBoard, {w - 230, h / 2 + 40}, kCentre, 4},
            {"bless board", gate->blessBoard, {w / 2 - 48, h / 2 + 210}, kCentre, 4},
            {"bless toggle board", gate->blessToggleBoard, {w / 2 - 48, h / 2 + 20}, kCentre, 3},
            {"consumable slots", gate->slotMenu, {0, -200}, kCentre, 8},
            {"inventory notice", gate->inventoryFullNotice, {-200, 110}, kCentre, 20},
            {"stage title", gate->stageTitleLabel, {board.width / 2, 484}, kCentre, 10, boardTitle},
            {"record heading", childWithText(gate->gateBoard, "Best Record"), {board.width / 2, 272}, kCentre, 10,
             heading},
            {"record", gate->recordLabel, {board.width / 2 - 10, 242}, {1.0f, 0.5f}, 10, record},
            {"best time", gate->timeLabel, {board.width / 2 + 10, 242}, {0.0f, 0.5f}, 10, record},
            {"reward heading", childWithText(gate->gateBoard, "Reward Items"), {board.width / 2, 206}, kCentre, 10,
             heading},
            {"reward list", gate->rewardLabel, {board.width / 2, 144}, kCentre, 10,
             Lettering{14, 0, true, Color3B(100, 183, 255), {200, 100}}},
            {"vibration check box", gate->vibrationToggle->getParent(), {60, 88}, kCentre, 12},
            {"vibration text", childWithText(gate->gateBoard, game()->getLocalString(21375)), {42, 86},
             {0.0f, 0.5f}, 13, Lettering{14, 1, false, Color3B(166, 166, 166), {220, 100}}},
            {"gate button", gate->gateButton->getParent(), {board.width / 2, 420}, kCentre, 2},
            {"bless count", gate->blessCountLabel, {bless.width / 2, 94}, {0.5f, 0.0f}, 5},
            {"bless text", gate->blessTextLabel, {bless.width / 2, 60}, kCentre, 5,
             Lettering{14, 0, true, Color3B::WHITE, {220, 86}}},
            {"bless toggle", gate->blessToggle->getParent(), {gate->blessToggleBoard->getContentSize().width / 2, 54},
             kCentre, 2},
            {"new-page mark", gate->newPageMark, {longBar.width - 30, std::trunc(longBar.height / 2 - 4)},
             {1.0f, 0.5f}},
        };
        // Four buttons downwards in steps of 64: at H = 640 they stand at 522, 458, 394 and 330.
        // Their captions are found through four consecutive string ids starting at 21274.
        for (int i = 0; i < 4; ++i) {
            ember::MenuItem* button = gate->longButtons[i];
            table.push_back({"long button " + std::to_string(i), button, {x0 + 40, y0 - 64.0f * i}, kCentre});
            table.push_back({"its caption", childWithText(button, game()->getLocalString(21274 + i)),
                             {std::trunc(longBar.width / 2 - 20), std::trunc(longBar.height / 2 - 4)},
                             {0.0f, 0.5f}, std::nullopt, Lettering{20, 2, true}});
        }
        // Scale is no part of a table row, so it is checked apart.
        EXPECT_FLOAT_EQ(gate->blessCountLabel->getScale(), 0.75f);
        expectPlaced(table);
        // On the door: its glow at the middle and its caption (z 2), and the
        // two torches beside it, 150 up (z 5).
        std::vector<Vec2> onTheDoor;
        for (const ember::Node* child : gate->gateButton->getChildren()) {
            // These children are told apart by z-order alone. Half the door's width is taken off,
            // so x counts from the door's middle.
            if (child->getLocalZOrder() == 2 || child->getLocalZOrder() == 5)
                onTheDoor.push_back(child->getPosition() - Vec2(door.width / 2, 0));
        }
        // Sorted by x, then y, so the order in which the children were added does not matter.
        std::sort(onTheDoor.begin(), onTheDoor.end(),
                  [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        // From left to right: a torch, the caption, the glow, the other torch.
        EXPECT_EQ(onTheDoor, (std::vector<Vec2>{{-143, 150}, {-2, 130}, {0, door.height / 2}, {115, 150}}));
    });
}

TEST_F(GateLayoutTest, TheItemShop)
{
    atEveryDesignSize("gate.itemshop", [this](float w, float h) {
        // At W = 960 the first column stands at 480 - 363 = 117; at W = 853 the 63.5 is cut to 63.
        const float x0 = std::trunc(w / 2 - 363);
        const float y0 = std::trunc(h / 2 + 40);
        ItemShopLayer* shop = gate->itemShop;
        // With the shop open the slots have come up from -200 to 0, and the panel itself rests at
        // the origin.
        std::vector<Placed> table = {
            {"item shop", shop, {0, 0}, kCentre, 6},
            {"buy button", gate->buyButton, {w / 2 - 20, 10}, kLowerRight},
            {"consumable slots", gate->slotMenu, {0, 0}, kCentre, 8},
        };
        // The cursor bobs 10 up and down from (40, 80) on the buy button.
        EXPECT_EQ(shop->cursor->getParent(), shop->buyButton);
        // The cursor keeps moving, so x is exact while y may be anywhere in its range of 10.
        EXPECT_FLOAT_EQ(shop->cursor->getPosition().x, 40.0f);
        EXPECT_GE(shop->cursor->getPosition().y, 80.0f);
        EXPECT_LE(shop->cursor->getPosition().y, 90.0f);
        for (Item* item : shop->items) {
            // The icon's tag gives the column by its remainder. Equipment takes the upper row and
            // consumables the lower, 100 above and below y0.
            const int column = item->icon->getTag() % kShopColumns;
            const bool equipment = item->type != kItemConsumable;
            // Ten pieces are sold for the price of nine: at 20 apiece the label reads 180, not
            // 200.
            const std::int32_t price = item->getBuyPrice() * (item->count == 10 ? 9 : 1);
            const std::string what = "offer " + std::to_string(item->icon->getTag());
            table.push_back({what, item->icon, {x0 + 105.0f * column, y0 + (equipment ? 100.0f : -100.0f)},
                             kCentre, 3});
            // Prices step by 109 and icons by 105, so the gap widens to the right: 20 at column 0,
            // 40 at column 5.
            const Vec2 priceAt(x0 + 20 + 109.0f * column, y0 + (equipment ? 38.0f : -160.0f));
            // Two offers may cost the same, so the label nearest to the expected place is taken.
            table.push_back({what + "'s price", childWithText(shop, std::to_string(price), priceAt), priceAt,
                             {1.0f, 0.5f}, 3, Lettering{16, 0, true, Color3B(255, 180, 0), {}, kNumberFont}});
        }
        const float slotRight = std::trunc(w / 2 + 184);
        for (int tag = 1; tag <= 4; ++tag) {
            const ember::Node* slot = gate->slotMenu->getChildByTag(tag);
            ASSERT_NE(slot, nullptr);
            // Laid out from the right: slot 4 ends at slotRight and each one before it a slot's
            // width further left, slot 1 by three widths.
            table.push_back({"slot " + std::to_string(tag), slot,
                             {slotRight - (4 - tag) * slot->getContentSize().width, 0}, kLowerRight});
            table.push_back({"its count", slot->getChildByTag(kSlotCountTag), {74, 14}, kLowerRight, 10});
            EXPECT_FLOAT_EQ(slot->getChildByTag(kSlotCountTag)->getScale(), 0.4f);
        }

        // The info box beside the offer tapped: left of it, or right of the
        // first two columns.
        const Lettering name{18, 0, false, Color3B::WHITE};
        const Lettering text{14, 0, false, Color3B(160, 241, 131), {165, 300}};
        const Lettering price{16, 0, false, Color3B(255, 180, 0)};
        const Vec2 topLeft(0.0f, 1.0f);
        // Column 5 of the upper row, far enough right for the box to open on the left of the
        // offer.
        const Vec2 equipmentAt(x0 + 105 * 5, y0 + 100);
        tapAt(equipmentAt);
        // The box has a place to check only if the tap selected a piece of equipment; the labels
        // inside it are checked either way.
        if (shop->selectedItem && shop->selectedItem->type != kItemConsumable) {
            table.push_back({"equipment box", shop->equipBox, {equipmentAt.x - 290, h / 2 - 100}, kLowerLeft, 31});
        }
        table.push_back({"equipment name", shop->equipName, {14, 190}, kLowerLeft});
        table.push_back({"requirements", shop->equipRequirements, {14, 190}, topLeft, std::nullopt, text});
        table.push_back({"stats", shop->equipStats, {14, 104}, topLeft, std::nullopt,
                         Lettering{16, 0, false, Color3B(133, 225, 255), {165, 200}}});
        table.push_back({"equipment price", shop->equipPrice, {14, 8}, kLowerLeft, std::nullopt, price});
        // Has to run before the next tap, which moves the equipment box out of the window.
        expectPlaced(table);

        // Column 1 of the lower row, tag 9. Its box opens 80 to the right of the offer, and the
        // equipment box goes to (-900, -900), so the two are not shown together.
        tapAt(Vec2(x0 + 105, y0 - 100));
        EXPECT_EQ(shop->selectedTag, 9);
        expectPlaced({
            {"consumable box", shop->consumableBox, {x0 + 105 + 80, h / 2 - 100}, kLowerLeft, 31},
            {"consumable name", shop->consumableName, {14, 190}, kLowerLeft, std::nullopt, name},
            {"description", shop->consumableDescription, {14, 190}, topLeft, std::nullopt, text},
            {"consumable price", shop->consumablePrice, {14, 8}, kLowerLeft, std::nullopt, price},
            {"equipment box", shop->equipBox, {-900, -900}, kLowerLeft},
    });
    });
}

TEST_F(GateLayoutTest, TheMacroShop)
{
    // The arrows count from their menu at W / 2, so they stand 360 to either side of the middle at
    // any width.
    atEveryDesignSize("gate.macroshop", [this](float w, float h) {
        MacroShopLayer* shop = gate->macroShop;
        std::vector<Placed> table = {
            {"macro shop", shop, {0, 0}, kCentre, 6},
            {"page label", shop->pageLabel, {w - 40, 14}, kLowerRight, 2,
             Lettering{24, 2, true, Color3B::WHITE, {}, kNumberFont}},
            {"previous page", shop->previousButton, {-360, h / 2}, kCentre},
            {"next page", shop->nextButton, {360, h / 2}, kCentre},
            {"page buttons", shop->nextButton->getParent(), {w / 2, 0}, kCentre, 2},
            {"rows", shop->rows.at(0)->getParent(), {0, 0}, kCentre, 1},
        };
        // Rows go down in steps of 56 from H / 2 + 240: at H = 640 that is 560, 504, 448 and so
        // on. Names and prices are placed within their row, so their numbers do not change with i.
        for (int i = 0; i < kMacroShopRows; ++i) {
            const std::size_t row = static_cast<std::size_t>(i);
            const std::string what = "row " + std::to_string(i);
            table.push_back({what, shop->rows.at(row), {w / 2, h / 2 + 240 - 56.0f * i}, kCentre});
            table.push_back({what + "'s name", shop->nameLabels[row], {65, 16}, kLowerLeft, std::nullopt,
                             Lettering{20, 0, true, Color3B(0, 162, 255)}});
            table.push_back({what + "'s price", shop->priceLabels[row], {570, 22}, kLowerRight, std::nullopt,
                             Lettering{20, 0, true, Color3B(255, 180, 0), {}, kNumberFont}});
        }
        // A scale of -1 mirrors the arrow so that it points left.
        EXPECT_FLOAT_EQ(shop->previousButton->getScaleX(), -1.0f);
        expectPlaced(table);
    });
}

TEST_F(GateLayoutTest, TheHireBoard)
{
    atEveryDesignSize("gate.hire", [this](float w, float h) {
        HireUnitLayer* board = gate->hirePanel;
        // The loop below reads all three candidates with at(), which would throw on a shorter
        // list.
        ASSERT_EQ(board->candidates.size(), 3u);
        // Until a candidate is chosen the cursor and its glow are parked at (-500, -500), outside
        // the window.
        std::vector<Placed> table = {
            {"hire board", board, {0, 0}, kCentre, 6},
            {"hire button", gate->hireButton, {w / 2 - 20, 10}, kLowerRight},
            {"cursor", board->cursor, {-500, -500}, kCentre},
            {"cursor menu", board->cursor->getParent(), {0, 0}, kCentre, 16},
            {"glow", board->glow, {-500, -500}, kCentre, 14},
        };
        for (int slot = 0; slot < kHireCandidates; ++slot) {
            const std::size_t at = static_cast<std::size_t>(slot);
            // Three places 300 apart round the middle: at 960 x 640 they are x = 180, 480 and 780,
            // all at y = 240.
            const Vec2 p(w / 2 - 300 + 300.0f * slot, h / 2 - 80);
            const std::string what = "candidate " + std::to_string(slot);
            // The anchor is compared with itself, so this row checks only the candidate's place
            // and z-order.
            table.push_back({what, board->candidates.at(at), p, board->candidates.at(at)->getAnchorPoint(), 15});
            // The info bubble hangs 100 below the candidate and the speech bubble 200 above; the
            // labels after them are placed inside these bubbles.
            table.push_back({what + "'s info", board->infoBubbles[at], p + Vec2(0, -100), kCentre, 14});
            table.push_back({what + "'s speech", board->speechBubbles[at], p + Vec2(0, 200), kCentre, 14});
            table.push_back({what + "'s name", board->nameLabels[at], {128, 94}, kCentre, std::nullopt,
                             Lettering{18, 0, true}});
            table.push_back({what + "'s class", board->classLabels[at], {128, 60}, kCentre, std::nullopt,
                             Lettering{16, 0, true, Color3B(0, 191, 254)}});
            table.push_back({what + "'s cost", board->costLabels[at], {233, 28}, {1.0f, 0.5f}, std::nullopt,
                             Lettering{18, 0, true, Color3B(255, 180, 0), {}, kNumberFont}});
            table.push_back({what + "'s words", board->speechLabels[at], {116, 90}, kCentre, std::nullopt,
                             Lettering{16, 0, false, Color3B::BLACK, {200, 124}}});
        }
        expectPlaced(table);
        tapAt(Vec2(w / 2, h / 2 - 80));
        // The cursor lands 40 above the candidate's point and the glow 82 above it, both 3 to the
        // left. The places are read right after the tap, without settling.
        expectPlaced({{"cursor on the middle one", board->cursor, {w / 2 - 3, h / 2 - 40}, kCentre},
                      {"glow on it", board->glow, {w / 2 - 3, h / 2 + 2}, kCentre}});
    });
}

TEST_F(GateLayoutTest, TheMessages)
{
    atEveryDesignSize("gate.dialog", [this](float w, float h) {
        DialogLayer* dialog = gate->dialog;
        // Title and text share the left edge at W / 2 - 250, and the text wraps at 500, so the
        // column is centred in the window. The title stands on its lower edge and the text hangs
        // from its upper one, 26 below.
        expectPlaced({
            {"messages", dialog, {0, 0}, kCentre, 6},
            {"title", dialog->titleLabel, {w / 2 - 250, h / 2 + 216}, kLowerLeft, std::nullopt,
             Lettering{24, 0, true, Color3B(255, 168, 0)}},
            {"text", dialog->textLabel, {w / 2 - 250, h / 2 + 190}, {0.0f, 1.0f}, std::nullopt,
             Lettering{16, 0, true, Color3B::WHITE, {500, 500}}},
            {"page label", dialog->pageLabel, {w - 40, 14}, kLowerRight, 2,
             Lettering{24, 2, true, Color3B::WHITE, {}, kNumberFont}},
            {"left page button", dialog->leftButton, {-360, h / 2}, kCentre},
            {"right page button", dialog->rightButton, {360, h / 2}, kCentre},
            {"page buttons", dialog->leftButton->getParent(), {w / 2, 0}, kCentre, 4},
    });
    // Mirrored like the macro shop's arrow, so the left button points left.
    EXPECT_FLOAT_EQ(dialog->leftButton->getScaleX(), -1.0f);
    });
}

} // namespace
