// Helpers of the macro tests: the formation screen opened in its detail
// view, the texts that name the tests' codes and skills, and real sizes for
// the macro bars and the class faces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormationTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "game/ui/BattleText.h"

namespace macrotest {

inline constexpr float kBarWidth = 330.0f;
inline constexpr float kBarHeight = 82.0f;

class MacroTest : public formationtest::FormationTest
{
protected:
    void SetUp() override
    {
        FormationTest::SetUp();
        if (IsSkipped()) return;
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        tables.texts.clear();
        for (const auto& [id, text] : game()->tables().texts()) tables.texts.push_back(text);
        tables.texts.insert(tables.texts.end(), {{30002, "Self", "", ""},
                                                 {30004, "Weakest ally", "", ""},
                                                 {30104, "Guard", "", ""},
                                                 {30105, "Retreat", "", ""},
                                                 {30106, "Hold", "", ""},
                                                 {30009, "Enemy near", "", ""},
                                                 {20001, "Bash", "", ""},
                                                 {20002, "Hits hard.", "", ""},
                                                 {20003, "Charge", "", ""},
                                                 {20004, "Runs in.", "", ""},
                                                 {20011, "Aimed Shot", "", ""},
                                                 {20012, "Never misses.", "", ""},
                                                 {20115, "Leap Strike", "", ""},
                                                 {20116, "Jumps on a foe.", "", ""},
                                                 {20117, "Holy Light", "", ""},
                                                 {20119, "Dark Blade", "", ""},
                                                 {21226, "Scout", "", ""},
                                                 {21244, "Holy Knight", "", ""},
                                                 {21245, "Shadow Knight", "", ""},
                                                 {21249, "Only %s", "", ""},
                                                 {21334, "Grows big.", "", ""},
                                                 {21360, "Not usable: ", "", ""}});
        writeTables(tables);
        ASSERT_TRUE(game()->loadDataTables());
        addFrame("macroBar.png", kBarWidth, kBarHeight);
        // The rename button, as large as it is drawn, so that a tap finds it.
        addFrame("btn_write_n.png", 44.0f, 44.0f);
        addFrame("btn_write_s.png", 44.0f, 44.0f);
        addFrame("smallFace_soldier.png", 40.0f, 40.0f);
        addFrame("smallFace_scout.png", 40.0f, 40.0f);
    }

    // The screen in its detail view, after its slide-in; its detail page
    // and shown unit kept below.
    void openPage()
    {
        screen = openFormation();
        ASSERT_NE(screen, nullptr);
        screen->onDetail(screen->detailButton);
        frames(30);
        page = screen->unitDetail;
        unit = page->unit;
        ASSERT_NE(unit, nullptr);
    }

    // The text of a list button's label (picker entries).
    static std::string buttonText(const ember::Node* item)
    {
        return item ? labelText(item->getChildByTag(2001)) : std::string();
    }

    // The five (condition, action) pairs of a unit.
    static std::vector<MacroPair> slots(const Unit* unit)
    {
        std::vector<MacroPair> pairs;
        for (int i = 0; i < kMacroSlotCount; ++i) pairs.emplace_back(unit->macroConditions[i], unit->macroActions[i]);
        return pairs;
    }

    FormationScene* screen = nullptr;
    UnitDetail* page = nullptr;
    Unit* unit = nullptr;
};

} // namespace macrotest
