// Localised formats filled without printf: whole numbers, strings and the
// percent sign, and every other conversion left as written.
#include <gtest/gtest.h>

#include "game/model/TextFormat.h"

namespace {

TEST(TextFormat, FillsNumbersAndStringsInOrder)
{
    struct Case
    {
        std::string format;
        std::string filled;
    };
    const Case cases[] = {
        {"Sell %d units of %s?", "Sell 35 units of Sword?"},
        {"100%% sure: %d", "100% sure: 35"},
        {"%d%d%d", "35Sword%d"},
        {"no conversions", "no conversions"},
        {"odd %x and %n and %", "odd %x and %n and %"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.format, {std::int64_t{35}, std::string("Sword")}), c.filled) << c.format;
    }
    EXPECT_EQ(formatText("%d gold", {std::int64_t{-2000000000} * 3}), "-6000000000 gold");
    EXPECT_EQ(formatText("%s and %d", {}), "%s and %d");
}

} // namespace
