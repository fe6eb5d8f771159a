/*
 * Checks that fillText puts the given values into a text's %d and %s in order, turns %% into one
 * percent sign and leaves everything else alone.
 */
#include <gtest/gtest.h>

#include "game/model/TextFill.h"

namespace {

TEST(TextFillTest, ValuesFillTheConversionsInOrder)
{
    EXPECT_EQ(fillText("Sell for %d gold?", {1250LL}), "Sell for 1250 gold?");
    EXPECT_EQ(fillText("Rank up!\n%d to %d", {8LL, 12LL}), "Rank up!\n8 to 12");
    // A string may fill %d too, as "40" does here.
    EXPECT_EQ(fillText("Buy %s\nfor %d gold?", {std::string("robe"), std::string("40")}), "Buy robe\nfor 40 gold?");
    EXPECT_EQ(fillText("100%% sure", {1LL}), "100% sure");
}

TEST(TextFillTest, ATextIsNeverAFormat)
{
    // Conversions without a value, or of another kind, stay as written.
    EXPECT_EQ(fillText("%d and %d", {7LL}), "7 and %d");
    EXPECT_EQ(fillText("%s%n%x%", {std::string("a")}), "a%n%x%");
    // An inserted value is not scanned again, so one that looks like a conversion appears
    // literally.
    EXPECT_EQ(fillText("%d", {std::string("%d")}), "%d");
    EXPECT_EQ(fillText("", {1LL}), "");
}

} // namespace
