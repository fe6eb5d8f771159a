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
    if (!dynamic_cast<const ember::Label*>(label)) EXPECT_EQ(style->shadowBlur, blur);
}

} // namespace nodelayout
