/*
 * Checks the parsers that turn brace-delimited text into points, sizes and rectangles, and the
 * splitter for a two-part group. Malformed text gives an all-zero value rather than a partly
 * filled one, so a caller cannot tell a failed parse from text that really holds zeros.
 */
#include <gtest/gtest.h>

#include "ember/math/GeometryText.h"

using ember::Rect;
using ember::Size;
using ember::Vec2;

TEST(GeometryText, PointFromString)
{
    struct Case { const char* text; Vec2 expected; };
    // A valid point needs one brace pair, in the right order, around exactly two non-empty parts.
    // Spaces are tolerated and exponents are read, so 2e2 becomes 200.
    const Case cases[] = {
        {"{3.5,4}", {3.5f, 4.0f}},
        {"  {3.5, 4}  ", {3.5f, 4.0f}},
        {"{-1.25,2e2}", {-1.25f, 200.0f}},
        {"label {7,8} tail", {7.0f, 8.0f}},  // text outside the braces is ignored
        {"{3.5}", {0, 0}},
        {"{3.5,4,5}", {0, 0}},
        {"{1,}", {0, 0}},
        {"{,2}", {0, 0}},
        {"{}", {0, 0}},
        {"", {0, 0}},
        {"3.5,4", {0, 0}},
        {"{3.5,4", {0, 0}},
        {"}3.5,4{", {0, 0}},
        {"{{1,2}}", {0, 0}},  // nesting is rejected
    };
    for (const Case& c : cases)
        EXPECT_EQ(ember::PointFromString(c.text), c.expected) << '"' << c.text << '"';
}

TEST(GeometryText, SizeFromString)
{
    EXPECT_EQ(ember::SizeFromString("{960,640}"), Size(960.0f, 640.0f));
    EXPECT_EQ(ember::SizeFromString("{ 0.5 , 0.25 }"), Size(0.5f, 0.25f));
    EXPECT_EQ(ember::SizeFromString("{960}"), Size::ZERO);
    EXPECT_EQ(ember::SizeFromString("960,640"), Size::ZERO);
}

TEST(GeometryText, RectFromString)
{
    struct Case { const char* text; Rect expected; };
    // A rectangle needs the outer braces, two inner groups and a comma between them. Text after
    // the last closing brace is ignored, as it is for points.
    const Case cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{{1.5, -2}, {30, 40}}", {1.5f, -2, 30, 40}},
        {"{{0,0},{1024,512}} trailing", {0, 0, 1024, 512}},
        {"{{1,2},{3,4}", Rect::ZERO},   // missing the last closing brace
        {"{{1,2}{3,4}}", Rect::ZERO},   // no comma between the groups
        {"{{1,2},{3}}", Rect::ZERO},    // a good point with a bad size is not kept
        {"{{1},{3,4}}", Rect::ZERO},
        {"{{1,2},3,4}}", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"{", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ember::RectFromString(c.text), c.expected) << '"' << c.text << '"';
}

TEST(GeometryText, SplitWithFormFillsOrEmptiesTheList)
{
    std::vector<std::string> pieces;
    ASSERT_TRUE(ember::splitWithForm("{a, b}", pieces));
    // Pieces keep their spaces, as the second one shows, so skipping them is left to whoever reads
    // the numbers.
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", " b"}));

    // The list is empty before the call, so the check below shows that a rejected string leaves no
    // pieces behind.
    pieces.clear();
    EXPECT_FALSE(ember::splitWithForm("{1,2,3}", pieces));
    EXPECT_TRUE(pieces.empty());
}
