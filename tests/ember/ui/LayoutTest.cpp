// Layouts without drawing: the parameters they hand their children, the
// linear and relative arrangements (tables of cases), the layout component,
// background renderers and clipping rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/ui/Layout.h"
#include "ember/ui/LayoutComponent.h"
#include "ember/ui/Scale9Sprite.h"
#include "tests/ember/ui/WidgetTestSupport.h"

namespace ember {
namespace {

using ui::Layout;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Builds a widget whose size is exactly the one asked for: the adapt flag is cleared before the
// size is set. The expected positions in this file are places of the anchor point, with y growing
// upwards, so a 20 x 30 widget with the default centred anchor that touches the left and top of a
// 100 x 200 layout stands at (10, 185).
Widget* sizedWidget(const Size& size, const Vec2& anchor = Vec2(0.5f, 0.5f))
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    widget->setAnchorPoint(anchor);
    return widget;
}

// The layout keeps its default anchor of Vec2::ZERO, which the first test checks, so unless a test
// sets another anchor its position is its lower left corner.
Layout* layoutOf(Layout::Type type, const Size& size)
{
    Layout* layout = Layout::create();
    layout->setLayoutType(type);
    layout->setContentSize(size);
    return layout;
}

class LayoutTest : public test::WidgetTestBase
{
};

// Checks both moments at which a parameter is handed out: when a child is added to a linear or
// relative layout, and when the type changes under children already there. A parameter of the kind
// the layout reads must survive as the same object, or the caller's settings in it would be lost.
TEST_F(LayoutTest, ChildrenGetTheParameterKindTheLayoutReads)
{
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());

    Widget* plain = Widget::create();
    layout->addChild(plain);
    EXPECT_EQ(plain->getLayoutParameter(), nullptr) << "an absolute layout hands out none";

    // The child was added while the layout was absolute and has no parameter, so the type change
    // itself has to supply one.
    layout->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(plain->getLayoutParameter()), nullptr);

    Widget* relative = Widget::create();
    RelativeLayoutParameter* own = RelativeLayoutParameter::create();
    // Given before addChild, so that the layout finds a parameter of its own kind in place and has
    // no reason to make another.
    relative->setLayoutParameter(own);
    Layout* relativeLayout = layoutOf(Layout::Type::RELATIVE, Size(10, 10));
    relativeLayout->addChild(relative);
    EXPECT_EQ(relative->getLayoutParameter(), own) << "the right kind is kept";
    Widget* another = Widget::create();
    // The overload with z order and tag must hand out the parameter just as the plain one does,
    // and still pass the tag on.
    relativeLayout->addChild(another, 3, 7);
    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(another->getLayoutParameter()), nullptr);
    EXPECT_EQ(another->getTag(), 7);
}

// One child of a linear case. Margins are written left, top, right, bottom. In the last horizontal
// case, the first child is 20 wide with a right margin of 6, so the second starts at x = 26;
// centred in a height of 100, it stands 40 high with a top margin of 2, hence y = 50 - 20 - 2 =
// 28. The third starts at 26 + 20 = 46, and its centre is at 51.
struct LinearChild
{
    Size size;
    Vec2 anchor;
    Gravity gravity;
    Margin margin;
    // Where the anchor point ends up, not the lower left corner: the same slot gives different
    // numbers for a centred anchor and for Vec2::ZERO.
    Vec2 expected;
};

struct LinearCase
{
    const char* name;
    Layout::Type type;
    Size layout;
    std::vector<LinearChild> children;
};

// Each child takes the place left by the ones before it, so an error in one child's size or margin
// also shows in those that follow it. Gravity decides only the position across the stacking axis.
TEST_F(LayoutTest, LinearLayoutsStackTheirChildrenByGravityAndMargin)
{
    const Vec2 centre(0.5f, 0.5f);
    // The second case traced: the first child's centre is at y = 200 - 5 - 15 = 180 and its lower
    // edge at 165; the bottom margin of 6 lets the next begin at 159. That one, 20 high with a top
    // margin of 1 and its anchor at the corner, stands at 159 - 1 - 20 = 138, and at x = 50 - 20 +
    // 3 = 33. The third hangs from 138 with its centre at 133, and at x = 2 + 5 = 7.
    const LinearCase cases[] = {
        {"vertical, centred anchors",
         Layout::Type::VERTICAL,
         {100, 200},
         {{{20, 30}, centre, Gravity::NONE, {}, {10, 185}},
          {{20, 40}, centre, Gravity::NONE, {}, {10, 150}},
          {{20, 50}, centre, Gravity::NONE, {}, {10, 105}}}},
        {"vertical gravity and margins",
         Layout::Type::VERTICAL,
         {100, 200},
         {{{20, 30}, centre, Gravity::RIGHT, {0, 5, 4, 6}, {90, 180}},  // a right margin has no say
          {{40, 20}, Vec2::ZERO, Gravity::CENTER_HORIZONTAL, {3, 1, 0, 0}, {33, 138}},
          {{10, 10}, centre, Gravity::LEFT, {2, 0, 0, 0}, {7, 133}}}},
        {"horizontal, a left margin shifts that child and those after",
         Layout::Type::HORIZONTAL,
         {200, 100},
         {{{20, 30}, centre, Gravity::NONE, {}, {10, 85}},
          {{20, 30}, centre, Gravity::NONE, {5, 0, 0, 0}, {35, 85}},
          {{20, 30}, centre, Gravity::NONE, {}, {55, 85}}}},
        {"horizontal gravity and margins",
         Layout::Type::HORIZONTAL,
         {200, 100},
         {{{20, 30}, centre, Gravity::BOTTOM, {0, 0, 6, 4}, {10, 15}},
          {{20, 40}, Vec2::ZERO, Gravity::CENTER_VERTICAL, {0, 2, 0, 0}, {26, 28}},
          {{10, 10}, centre, Gravity::TOP, {0, 3, 0, 0}, {51, 92}}}},
    };
    for (const LinearCase& c : cases) {
        Layout* layout = layoutOf(c.type, c.layout);
        std::vector<Widget*> widgets;
        for (const LinearChild& child : c.children) {
            Widget* widget = sizedWidget(child.size, child.anchor);
            auto* parameter = LinearLayoutParameter::create();
            parameter->setGravity(child.gravity);
            parameter->setMargin(child.margin);
            // Set before the widget joins the layout, so the layout keeps this parameter instead
            // of handing out a fresh one without the case's gravity and margin.
            widget->setLayoutParameter(parameter);
            layout->addChild(widget);
            // Kept in the order of the case's children, since the check below pairs the two lists
            // by index.
            widgets.push_back(widget);
        }
        // A node that is not a widget takes no part and does not move.
        Node* bystander = Node::create();
        bystander->setPosition(Vec2(3, 4));
        layout->addChild(bystander);
        layout->forceDoLayout();
        for (size_t i = 0; i < widgets.size(); ++i)
            EXPECT_EQ(widgets[i]->getPosition(), c.children[i].expected) << c.name << ", child " << i;
        EXPECT_EQ(bystander->getPosition(), Vec2(3, 4)) << c.name;
    }
}

// The table is indexed by the numeric value of the alignment, so its order must match the
// enumerators from 0 upwards; a new one put in the middle would shift every later expectation.
// Entries 0 to 9 depend on the parent alone, and those from 10 on are measured from the sibling.
TEST_F(LayoutTest, RelativeLayoutPlacesByEveryAlignment)
{
    // Layout 200 x 100; the widget is 20 x 10, centred anchor, margins
    // left 1, top 2, right 3, bottom 4; the sibling, 40 x 20, sits in the
    // centre (left 80, right 120, bottom 40, top 60) and comes after the
    // widget in the child list, so it is placed in the second pass.
    const Vec2 expected[] = {
        {11, 93},  {11, 93},  {100, 93}, {187, 93}, {11, 50},  {100, 50}, {187, 50}, {11, 9},
        {100, 9},  {187, 9},  {91, 69},  {100, 69}, {107, 69}, {67, 53},  {67, 50},  {67, 49},
        {131, 53}, {131, 50}, {131, 49}, {91, 33},  {100, 33}, {107, 33},
    };
    // Entry 3 is at the parent's top right: x = 200 - 3 - 10 = 187, y = 100 - 2 - 5 = 93. Entry 10
    // sits above the sibling with left edges aligned: x = 80 + 1 + 10 = 91, y = 60 + 4 + 5 = 69.
    // Entry 13 is to its left with tops aligned: x = 80 - 3 - 10 = 67, y = 60 - 2 - 5 = 53. The
    // centred entry 5 ignores the margins.
    for (int align = 0; align < static_cast<int>(std::size(expected)); ++align) {
        Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
        Widget* widget = sizedWidget(Size(20, 10));
        auto* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(static_cast<Align>(align));
        // The link is made by the names held in the parameters: this one must equal the relative
        // name set on the sibling's parameter below. No node name is involved.
        parameter->setRelativeToWidgetName("sibling");
        parameter->setMargin(Margin(1, 2, 3, 4));
        widget->setLayoutParameter(parameter);
        layout->addChild(widget);

        Widget* sibling = sizedWidget(Size(40, 20));
        auto* siblingParameter = RelativeLayoutParameter::create();
        siblingParameter->setAlign(Align::CENTER_IN_PARENT);
        siblingParameter->setRelativeName("sibling");
        sibling->setLayoutParameter(siblingParameter);
        layout->addChild(sibling);

        layout->forceDoLayout();
        EXPECT_EQ(widget->getPosition(), expected[align]) << "alignment " << align;
        // The sibling depends only on the parent, so it must land in the centre whatever the
        // alignment of the widget that refers to it.
        EXPECT_EQ(sibling->getPosition(), Vec2(100, 50));
    }
}

// Covers the references that cannot be resolved. With no sibling found, the margin is still
// applied from the origin: right of nothing gives x = 0 + 1, below nothing gives y = 0 - 2. Two
// widgets that wait for each other keep the positions they had, and the arrangement must still
// come to an end.
TEST_F(LayoutTest, RelativeWidgetsWithoutAPlaceableSiblingGoToTheOriginOrStay)
{
    struct Case
    {
        const char* name;
        Align align;
        const char* relativeTo;
        Vec2 expected;
    };
    const Case cases[] = {
        {"missing sibling: origin plus margin", Align::LOCATION_RIGHT_OF_CENTER, "ghost", {1, 0}},
        {"no name: origin plus margin", Align::LOCATION_BELOW_LEFTALIGN, "", {1, -2}},
        {"unknown alignment: origin, no margin", static_cast<Align>(99), "", {0, 0}},
    };
    for (const Case& c : cases) {
        Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
        Widget* widget = sizedWidget(Size(20, 10), Vec2::ZERO);
        // Away from every expected result, so a widget that was never placed fails the check.
        widget->setPosition(Vec2(50, 50));
        auto* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(c.align);
        parameter->setRelativeToWidgetName(c.relativeTo);
        parameter->setMargin(Margin(1, 2, 3, 4));
        widget->setLayoutParameter(parameter);
        layout->addChild(widget);
        layout->forceDoLayout();
        EXPECT_EQ(widget->getPosition(), c.expected) << c.name;
    }

    // Two widgets placed against each other are never placed.
    Layout* layout = layoutOf(Layout::Type::RELATIVE, Size(200, 100));
    Widget* widgets[2] = {sizedWidget(Size(10, 10)), sizedWidget(Size(10, 10))};
    const char* names[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        // Two different starting places, (7, 3) and (14, 3), so that a move or a swap of either
        // widget would be seen.
        widgets[i]->setPosition(Vec2(7.0f * static_cast<float>(i + 1), 3));
        auto* parameter = RelativeLayoutParameter::create();
        parameter->setAlign(Align::LOCATION_RIGHT_OF_CENTER);
        parameter->setRelativeName(names[i]);
        // Crosswise: "a" is placed against "b" and "b" against "a", so neither can go first.
        parameter->setRelativeToWidgetName(names[1 - i]);
        widgets[i]->setLayoutParameter(parameter);
        layout->addChild(widgets[i]);
    }
    layout->forceDoLayout();
    EXPECT_EQ(widgets[0]->getPosition(), Vec2(7, 3));
    EXPECT_EQ(widgets[1]->getPosition(), Vec2(14, 3));
}

// doLayout works only when an arrangement is due, and moving a child by hand does not make it due.
// A new content size does: the 10 high widget then hangs from the new top, at 50 - 10 = 40 instead
// of 100 - 10 = 90.
TEST_F(LayoutTest, ALayoutArrangesOnlyWhenSomethingChanged)
{
    Layout* layout = layoutOf(Layout::Type::VERTICAL, Size(100, 100));
    Widget* widget = sizedWidget(Size(10, 10), Vec2::ZERO);
    layout->addChild(widget);
    layout->doLayout();
    EXPECT_EQ(widget->getPosition(), Vec2(0, 90));
    widget->setPosition(Vec2(40, 40));
    layout->doLayout();
    EXPECT_EQ(widget->getPosition(), Vec2(40, 40)) << "nothing asked for a new arrangement";
    layout->setContentSize(Size(100, 50));
    layout->doLayout();
    EXPECT_EQ(widget->getPosition(), Vec2(0, 40));
    layout->setLayoutType(Layout::Type::ABSOLUTE);
    // Moved after the change of type, so that even a forced arrangement has a hand-set place to
    // leave alone.
    widget->setPosition(Vec2(5, 5));
    layout->forceDoLayout();
    EXPECT_EQ(widget->getPosition(), Vec2(5, 5)) << "absolute: children stay";
}

// Every case starts from the same owner, whose edges are at 15 and 65 across and at 20 and 40
// upwards. An edge setting fixes the margin on that side, and the owner's position follows from
// margin, size and anchor: with a right margin of 10, x = 300 - 10 - 25 = 265; with a top margin
// of 10, y = 100 - 10 - 10 = 80.
TEST_F(LayoutTest, TheLayoutComponentTiesSizeAndPlaceToTheParent)
{
    using H = ui::LayoutComponent::HorizontalEdge;
    using V = ui::LayoutComponent::VerticalEdge;
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; all they
        // work on is the component passed in.
        void (*configure)(ui::LayoutComponent&);
        Size expectedSize;
        Vec2 expectedPosition;
    };
    // The owner: 50 x 20, centred anchor, at (40, 30) in a 300 x 100 parent.
    const Case cases[] = {
        {"right edge", [](ui::LayoutComponent& c) { c.setHorizontalEdge(H::Right); c.setRightMargin(10); },
         {50, 20}, {265, 30}},
        {"left edge, percent width",
         [](ui::LayoutComponent& c) {
             c.setHorizontalEdge(H::Left);
             c.setPercentWidthEnabled(true);
             c.setPercentWidth(0.1f);  // re-takes the margins from the owner's place
             // Has to follow the percent width, or the 5 would be replaced. The width is 0.1 x 300
             // = 30, so the centre lies at 5 + 15 = 20.
             c.setLeftMargin(5);
         },
         {30, 20}, {20, 30}},
        {"top edge", [](ui::LayoutComponent& c) { c.setVerticalEdge(V::Top); c.setTopMargin(10); },
         {50, 20}, {40, 80}},
        {"centre stretched, margins wider than the parent",
         [](ui::LayoutComponent& c) {
             c.setHorizontalEdge(H::Center);
             // The stretched width would be 300 - 200 - 200 = -100 and is held at 0. The owner
             // then starts at its left margin, and with no width the anchor adds nothing: x = 200.
             c.setStretchWidthEnabled(true);
             c.setLeftMargin(200);
             c.setRightMargin(200);
         },
         {0, 20}, {200, 30}},
        {"position percent, no edges",
         [](ui::LayoutComponent& c) {
             c.setPositionPercentXEnabled(true);
             c.setPositionPercentX(0.5f);
             c.setPositionPercentYEnabled(true);
             c.setPositionPercentY(0.25f);
         },
         {50, 20}, {150, 25}},
        {"percent only ignores the edge",
         [](ui::LayoutComponent& c) {
             // The size still follows the parent, half of 300 x 100, while the right edge set next
             // has no effect and the owner stays at (40, 30).
             c.setPercentOnlyEnabled(true);
             c.setHorizontalEdge(H::Right);
             c.setRightMargin(10);
             c.setUsingPercentContentSize(true);
             c.setPercentContentSize(Vec2(0.5f, 0.5f));
         },
         {150, 50}, {40, 30}},
        {"inactive", [](ui::LayoutComponent& c) { c.setActiveEnabled(false); c.setHorizontalEdge(H::Left); },
         {50, 20}, {40, 30}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setContentSize(Size(300, 100));
        Widget* owner = sizedWidget(Size(50, 20));
        owner->setLayoutComponentEnabled(true);
        owner->setPosition(Vec2(40, 30));
        parent->addChild(owner);
        ui::LayoutComponent* component = owner->getOrCreateLayoutComponent();
        // A failed ASSERT leaves the whole test, not just this case, which keeps the dereference
        // below from running on null.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(owner->getOrCreateLayoutComponent(), component) << "one per node";
        c.configure(*component);
        component->refreshLayout();
        EXPECT_EQ(owner->getContentSize(), c.expectedSize) << c.name;
        EXPECT_EQ(owner->getPosition(), c.expectedPosition) << c.name;
    }
}

// Two levels of components: the test resizes only the panel and never refreshes the child itself.
// Half of 400 x 200 makes the panel 200 x 100, and the child, 10 wide with a right margin of 0,
// must move to x = 200 - 10 = 190.
TEST_F(LayoutTest, ARefreshReachesTheComponentsBelowAndPercentSizesGoThroughIt)
{
    Node* root = Node::create();
    root->setContentSize(Size(400, 200));
    Widget* panel = sizedWidget(Size(100, 100), Vec2::ZERO);
    panel->setLayoutComponentEnabled(true);
    root->addChild(panel);
    Widget* child = sizedWidget(Size(10, 10), Vec2::ZERO);
    child->setLayoutComponentEnabled(true);
    panel->addChild(child);
    // The child's component has to exist, with its edge set, before the panel is resized, since
    // the refresh going down is what moves the child.
    ui::LayoutComponent* childComponent = child->getOrCreateLayoutComponent();
    childComponent->setHorizontalEdge(ui::LayoutComponent::HorizontalEdge::Right);
    childComponent->setRightMargin(0);

    // The panel's percent size goes through its component, whose refresh
    // goes on into the child's.
    panel->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    EXPECT_EQ(child->getPosition(), Vec2(190, 0)) << "the child followed the panel's new width";
}

// Exposes the stencil node.
class ProbeLayout : public Layout
{
public:
    // Hands back an autoreleased object, as the tests expect of a create function: the caller does
    // not own it and must not delete it.
    static ProbeLayout* create()
    {
        auto* layout = new ProbeLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    bool hasStencil() const { return _clippingStencil != nullptr; }
};

// Follows the stencil node through a change of type while clipping stays on, and through switching
// clipping off. Scissor clipping needs no such node.
TEST_F(LayoutTest, OnlyStencilClippingKeepsAStencilNode)
{
    ProbeLayout* layout = ProbeLayout::create();
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    EXPECT_FALSE(layout->hasStencil());
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_TRUE(layout->hasStencil()) << "switching the type rebuilt the clipping";
    layout->setClippingEnabled(false);
    EXPECT_FALSE(layout->hasStencil());
}

// The expected rectangles are in world coordinates, while the inner position is relative to the
// outer layout, so 10 is added on each axis before the cut.
TEST_F(LayoutTest, NestedClippingRectanglesAreCutToTheOuterOneAndNeverNegative)
{
    struct Case
    {
        const char* name;
        Vec2 innerPosition;
        Size innerSize;
        Rect expected;
    };
    // The outer layout clips (10, 10, 100, 100).
    const Case cases[] = {
        {"inside", {20, 30}, {40, 40}, {30, 40, 40, 40}},
        {"over the right and top", {80, 90}, {50, 50}, {90, 100, 20, 10}},
        {"over the left and bottom", {-20, -5}, {50, 30}, {10, 10, 30, 25}},
        {"wholly outside", {150, 150}, {20, 20}, {160, 160, 0, 0}},
    };
    // The third case traced: the inner layout covers x from -10 to 40 and y from 5 to 35; cut at
    // 10 on both axes, 30 x 25 remains. In the second it starts at (90, 100) and the outer one
    // ends at 110, which leaves 20 x 10. Wholly outside, it starts at 160, beyond 110: the size is
    // held at 0 rather than -50, and the origin stays where the inner layout is.
    for (const Case& c : cases) {
        Node* root = Node::create();
        Layout* outer = layoutOf(Layout::Type::ABSOLUTE, Size(100, 100));
        outer->setPosition(Vec2(10, 10));
        outer->setClippingEnabled(true);
        outer->setClippingType(Layout::ClippingType::SCISSOR);
        root->addChild(outer);
        Node* between = Node::create();  // a plain node between the two
        // Left at the origin, it adds no offset; it is there so that the search for the clipping
        // layout above has to go past a direct parent that does not clip.
        outer->addChild(between);
        Layout* inner = layoutOf(Layout::Type::ABSOLUTE, c.innerSize);
        inner->setPosition(c.innerPosition);
        inner->setClippingEnabled(true);
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        between->addChild(inner);
        EXPECT_EQ(outer->getClippingRect(), Rect(10, 10, 100, 100)) << c.name;
        EXPECT_EQ(inner->getClippingRect(), c.expected) << c.name;
    }
}

TEST_F(LayoutTest, AnAnchoredLayoutClipsWhereItDraws)
{
    // Anchored at its middle, a 100 x 60 layout at (200, 100) draws from
    // (150, 70): its clip starts there, not a second half-size further down.
    Node* root = Node::create();
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(100, 60));
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(Vec2(200, 100));
    layout->setClippingEnabled(true);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    root->addChild(layout);
    EXPECT_EQ(layout->getClippingRect(), Rect(150, 70, 100, 60));
}

// The rectangle is asked for under both parents, so an outer layout remembered from the first
// query would show in the second as a cut to 50 x 50.
TEST_F(LayoutTest, AClippingLayoutMovedFromUnderAnotherClipsByWhatIsAboveItNow)
{
    Node* root = Node::create();
    Layout* outer = layoutOf(Layout::Type::ABSOLUTE, Size(50, 50));
    outer->setClippingEnabled(true);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    root->addChild(outer);
    Node* elsewhere = Node::create();
    root->addChild(elsewhere);
    Layout* inner = layoutOf(Layout::Type::ABSOLUTE, Size(100, 80));
    inner->setClippingEnabled(true);
    inner->setClippingType(Layout::ClippingType::SCISSOR);
    outer->addChild(inner);
    EXPECT_EQ(inner->getClippingRect(), Rect(0, 0, 50, 50)) << "cut to the layout above";

    // Holds the layout over the gap between its two parents, so that the removal cannot free it;
    // the release comes once the new parent has it.
    inner->retain();
    inner->removeFromParent();
    elsewhere->addChild(inner);
    inner->release();
    // A size different from the first, so the result must reflect the new size as well as the new
    // place in the tree.
    inner->setContentSize(Size(100, 70));
    EXPECT_EQ(inner->getClippingRect(), Rect(0, 0, 100, 70)) << "no clipping layout above it now";
}

// Checks which background renderers exist, in what z order, and that they take on the layout's
// colour, opacity and size. The colour renderer at -2 lies behind the image at -1.
TEST_F(LayoutTest, BackgroundColourRenderersFollowTheTypeBehindTheImage)
{
    Layout* layout = layoutOf(Layout::Type::ABSOLUTE, Size(30, 20));
    // Lists the renderers in child order, not drawing order, each with its z order; protected
    // children of other kinds are left out.
    auto renderers = [&] {
        std::vector<std::string> kinds;
        for (Node* child : layout->getProtectedChildren()) {
            // The gradient is tried before the plain colour layer, because a cast to a base class
            // would also succeed for a class derived from it and report a gradient as solid.
            if (dynamic_cast<LayerGradient*>(child)) kinds.push_back("gradient@" + std::to_string(child->getLocalZOrder()));
            else if (dynamic_cast<LayerColor*>(child)) kinds.push_back("solid@" + std::to_string(child->getLocalZOrder()));
            else if (dynamic_cast<ui::Scale9Sprite*>(child)) kinds.push_back("image@" + std::to_string(child->getLocalZOrder()));
        }
        return kinds;
    };
    // Colour and opacity are given before the type, so the solid renderer must pick up values that
    // were set earlier.
    layout->setBackGroundColor(Color3B::RED);
    layout->setBackGroundColorOpacity(128);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(renderers(), (std::vector<std::string>{"solid@-2"}));
    auto* solid = static_cast<LayerColor*>(layout->getProtectedChildren().at(0));
    EXPECT_EQ(solid->getContentSize(), Size(30, 20));
    EXPECT_EQ(solid->getColor(), Color3B::RED);
    EXPECT_EQ(solid->getOpacity(), 128);

    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // The image comes first because it was added while the solid renderer was there; changing the
    // type removed that one and appended the gradient.
    EXPECT_EQ(renderers(), (std::vector<std::string>{"image@-1", "gradient@-2"}));
    layout->setContentSize(Size(50, 40));
    // Index 1 is the gradient, by the order just checked. It must take the new size, while the
    // image moves to the new middle, (50 / 2, 40 / 2).
    EXPECT_EQ(layout->getProtectedChildren().at(1)->getContentSize(), Size(50, 40));
    EXPECT_EQ(layout->getBackGroundImage()->getPosition(), Vec2(25, 20));
    // Removes the colour renderer alone; the image does not depend on the colour type.
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_EQ(renderers(), (std::vector<std::string>{"image@-1"}));
}

} // namespace
} // namespace ember
