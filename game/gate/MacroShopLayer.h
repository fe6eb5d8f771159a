// The dungeon gate's macro shop: every condition code the player did not
// own when the gate was built, ten to a page with its name and price. A
// row asks the gate to confirm the purchase; a bought code stays listed,
// greyed and "Sold Out", until the gate is left.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/Vector.h"
#include "game/ui/BoardArt.h"


class DungeonGateScene;
class GameData;
class UserData;

inline constexpr int kMacroShopRows = 10;

// The codes on offer: the condition codes, in their order, that are not
// among the owned ones.
std::vector<std::int32_t> getOfferedMacroCodes(const std::vector<std::int32_t>& conditionCodes,
                                               const std::vector<std::int32_t>& ownedCodes);

class MacroShopLayer : public ember::Layer
{
public:
    static MacroShopLayer* create();
    ~MacroShopLayer() override;
    bool init() override;

    // Fills codes and pageCount (once, at init).
    void buildCodeList();
    // Redraws the rows of the page and the page label.
    void refreshPage();
    void showPreviousPage(ember::Ref* sender);
    void showNextPage(ember::Ref* sender);
    // A row: records its code and asks the gate to confirm the purchase.
    void onCodeButton(ember::Ref* sender);
    void slideInPageLabel();
    // The price of a code.
    static std::int32_t getCodePrice(std::int32_t code);

    GameData* gameData = nullptr;
    UserData* userData = nullptr;
    ember::Size visibleSize;
    DungeonGateScene* gate = nullptr;
    int page = 1;
    int pageCount = 0;
    // The code of the last row pressed; 0 before any.
    std::int32_t selectedCode = 0;
    ember::Vector<ember::MenuItem*> rows;
    std::array<std::int32_t, kMacroShopRows> rowCodes{};
    std::array<ember::Node*, kMacroShopRows> nameLabels{};
    std::array<ember::Node*, kMacroShopRows> priceLabels{};
    ember::Node* pageLabel = nullptr;
    ember::MenuItem* previousButton = nullptr;
    ember::MenuItem* nextButton = nullptr;
    // The notice that nothing is left to buy; null while codes are offered.
    ember::Node* noCodesNotice = nullptr;
    std::vector<std::int32_t> codes;

private:
    void buildRows();

    BoardArt _art{BoardArt::Mode::Full, "macro shop"};
};
