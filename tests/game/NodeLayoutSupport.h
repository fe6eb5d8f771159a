// Checks of the screen layout tests: where a node stands in its parent, and
// the style of a text, whether it is drawn or stands in for a missing font.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ember/2d/Node.h"
#include "ember/2d/text/Label.h"
#include "game/ui/BattleText.h"

namespace nodelayout {

// The node's parent, z-order, anchor and position.
inline void expectPlaced(const std::string& what, const ember::Node* node, const ember::Node* parent, int z,
                         ember::Vec2 anchor, ember::Vec2 position)
{
    SCOPED_TRACE(what);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), parent);
    EXPECT_EQ(node->getLocalZOrder(), z);
    EXPECT_EQ(node->getAnchorPoint(), anchor);
    EXPECT_EQ(node->getPosition(), position);
}

// A text's font size, black outline width (0 for none) and black shadow
// (offset (2, -2)) with its blur; a drawn label does not tell its blur.
inline void expectTextStyle(const std::string& what, const ember::Node* label, float size, int outline, bool shadow,
                            int blur)
{
    SCOPED_TRACE(what);
    const std::optional<TextStyle> style = labelStyle(label);
    ASSERT_TRUE(style) << "not a text";
    EXPECT_FLOAT_EQ(style->fontSize, size);
    EXPECT_EQ(style->outline, outline);
    EXPECT_EQ(style->shadow, shadow);
    if (!shadow) return;
    EXPECT_EQ(style->shadowOffset, ember::Size(2, -2));
    if (!dynamic_cast<const ember::Label*>(label)) {
        EXPECT_EQ(style->shadowBlur, blur);
    }
}

// A shade that holds a pop-up or a panel over its screen: its picture ten
// times as wide and eight times as high, stretched further only along an
// axis where that leaves part of the visible area uncovered; either way it
// covers the whole visible area (from (0, 0) to `visible`), so that no
// strip is left undimmed and open to taps.
inline void expectShadeCoversAtTenByEight(const std::string& what, const ember::Node* shade, ember::Size visible)
{
    SCOPED_TRACE(what);
    ASSERT_NE(shade, nullptr);
    const ember::Size picture = shade->getContentSize();
    if (picture.width * 10.0f >= visible.width) {
        EXPECT_EQ(shade->getScaleX(), 10.0f);
    } else {
        EXPECT_GT(shade->getScaleX(), 10.0f);
    }
    if (picture.height * 8.0f >= visible.height) {
        EXPECT_EQ(shade->getScaleY(), 8.0f);
    } else {
        EXPECT_GT(shade->getScaleY(), 8.0f);
    }
    const ember::Vec2 low = shade->convertToWorldSpace(ember::Vec2::ZERO);
    const ember::Size size = shade->getContentSize();
    const ember::Vec2 high = shade->convertToWorldSpace(ember::Vec2(size.width, size.height));
    EXPECT_LE(low.x, 0.0f) << "a picture " << size.width << " wide";
    EXPECT_LE(low.y, 0.0f) << "a picture " << size.height << " high";
    EXPECT_GE(high.x, visible.width) << "a picture " << size.width << " wide";
    EXPECT_GE(high.y, visible.height) << "a picture " << size.height << " high";
}

} // namespace nodelayout
