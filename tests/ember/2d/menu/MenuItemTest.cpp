// Menu items on their own: which image a sprite item shows in each state,
// and how a toggle cycles, enables and cleans up its sub-items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/2d/ActionMotion.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "tests/ember/2d/RecordingNode.h"

namespace ember {
namespace {

// Builds sprite items and toggles from plain sized nodes and drives them by direct calls, with no
// menu, scene or touch in between. The pictures come from one helper, and where a test must tell
// which one sets the size it asks for different dimensions. A second helper turns the visibility
// flags of a sprite item's images into letters, so a state can be checked with one string compare.
// The later tests put such items inside a toggle, which keeps the sub-items but has just the
// current one as its child.
Node* image(float width = 20.0f, float height = 10.0f)
{
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// "N", "S", "D" for each image shown, in that order.
std::string shown(const MenuItemSprite* item)
{
    // A missing image adds no letter. Two images visible at once would give "NS" and so fail an
    // expectation of one letter, which is how the tests also catch an old image left showing.
    std::string letters;
    if (item->getNormalImage() && item->getNormalImage()->isVisible()) letters += "N";
    if (item->getSelectedImage() && item->getSelectedImage()->isVisible()) letters += "S";
    if (item->getDisabledImage() && item->getDisabledImage()->isVisible()) letters += "D";
    return letters;
}

class MenuItemTest : public test::NodeTestBase
{
};

TEST_F(MenuItemTest, ASpriteItemShowsTheImageOfItsState)
{
    struct Case
    {
        bool withSelected, withDisabled;
        const char *idle, *pressed, *disabled;
    };
    // A state without an image of its own falls back to the normal one, so the second row still
    // expects "N" once disabled instead of an empty item.
    const Case cases[] = {
        {true, true, "N", "S", "D"},
        {true, false, "N", "S", "N"},
        {false, true, "N", "N", "D"},
        {false, false, "N", "N", "N"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.withSelected ? "selected" : "no selected") + ", " +
                                 (c.withDisabled ? "disabled" : "no disabled");
        // Fresh nodes for each row: an image becomes a child of its item, and a node can have one
        // parent at a time.
        MenuItemSprite* item = MenuItemSprite::createWithoutCallback(
            image(), c.withSelected ? image() : nullptr, c.withDisabled ? image() : nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(shown(item), c.idle) << name;
        item->selected();
        EXPECT_TRUE(item->isSelected());
        EXPECT_EQ(shown(item), c.pressed) << name;
        // Back to idle before disabling, so the disabled image is checked from the idle state and
        // not from a pressed one.
        item->unselected();
        EXPECT_EQ(shown(item), c.idle) << name;
        item->setEnabled(false);
        EXPECT_EQ(shown(item), c.disabled) << name;
        item->setEnabled(true);
        EXPECT_EQ(shown(item), c.idle) << name;
    }
}

TEST_F(MenuItemTest, ASpriteItemTakesItsSizeAndImagesAsChildrenAnchoredAtItsOrigin)
{
    Node* normal = image(30.0f, 12.0f);
    Node* pressed = image();
    int calls = 0;
    MenuItemSprite* item = MenuItemSprite::createWithCallback(normal, pressed, [&](Ref* sender) {
        ++calls;
        EXPECT_NE(sender, nullptr);
    });
    // The size comes from the normal image, 30 x 12, and not from the pressed one, which is 20 x
    // 10.
    EXPECT_EQ(item->getContentSize(), Size(30.0f, 12.0f));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(normal->getParent(), item);
    EXPECT_EQ(normal->getAnchorPoint(), Vec2::ZERO);
    EXPECT_TRUE(item->isCascadeOpacityEnabled());
    EXPECT_EQ(item->getDescription(), "<MenuItem | tag = -1>");

    item->activate();
    EXPECT_EQ(calls, 1);
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1) << "a disabled item does nothing";

    // Replacing an image removes the old one; the normal one resizes the item.
    Node* bigger = image(40.0f, 16.0f);
    item->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(40.0f, 16.0f));
    // The node already fills the normal slot, and one child cannot be shown and hidden for two
    // states at once, so the call must leave the old selected image in place.
    item->setSelectedImage(bigger);
    EXPECT_EQ(item->getSelectedImage(), pressed) << "the normal image cannot also be the selected one";

    // A normal image is required: without it there is no size and no fallback, and creation gives
    // null even though a pressed image is supplied.
    EXPECT_EQ(MenuItemSprite::createWithCallback(nullptr, pressed, nullptr), nullptr);
}

TEST_F(MenuItemTest, AnImageGivenAgainToItsOwnSlotStaysOnTheItem)
{
    Node* pressed = image();
    Node* disabled = image();
    MenuItemSprite* item = MenuItemSprite::createWithoutCallback(image(), pressed, disabled);
    ASSERT_NE(item, nullptr);
    // Replacing an image removes the old one from the item. Here old and new are the same node, so
    // a plain add-then-remove would leave the slot pointing at a node that is no longer a child.
    item->setSelectedImage(pressed);
    item->setDisabledImage(disabled);
    EXPECT_EQ(item->getSelectedImage(), pressed);
    EXPECT_EQ(item->getDisabledImage(), disabled);
    EXPECT_EQ(pressed->getParent(), item);
    EXPECT_EQ(disabled->getParent(), item);
    // Normal, selected and disabled: the repeated calls neither dropped a child nor added one
    // twice.
    EXPECT_EQ(item->getChildrenCount(), 3u);
    item->selected();
    EXPECT_EQ(shown(item), "S");
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(item), "D");
}

TEST_F(MenuItemTest, SettingTheSameEnabledValueChangesNoImage)
{
    MenuItemSprite* item = MenuItemSprite::createWithoutCallback(image(), image(), image());
    // Hidden by hand as a marker. If the next call refreshed the images although the item is
    // already enabled, the normal one would come back and the result would be "N".
    item->getNormalImage()->setVisible(false);
    item->setEnabled(true);
    EXPECT_EQ(shown(item), "") << "no visibility update without a change";
}

TEST_F(MenuItemTest, AToggleCyclesItsSubItemsAndTheCallbackSeesTheNewIndex)
{
    // The two sub-items differ in size, so the toggle's own size shows which one it has taken on.
    MenuItemSprite* off = MenuItemSprite::createWithoutCallback(image(20, 10), nullptr, nullptr);
    MenuItemSprite* on = MenuItemSprite::createWithoutCallback(image(24, 14), nullptr, nullptr);
    std::vector<unsigned> seen;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, off, on,
        nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(toggle->getChildrenCount(), 1u) << "only the shown sub-item is a child";
    EXPECT_EQ(toggle->getContentSize(), Size(20, 10));
    // The shown sub-item is centred in the toggle: half of 20 x 10 is (10, 5).
    EXPECT_EQ(off->getPosition(), Vec2(10, 5));

    // From index 0 the three activations give 1, then wrap to 0, then 1 again. The callback
    // records the index after the step, so the list starts with 1.
    for (int i = 0; i < 3; ++i) toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), on);
    EXPECT_EQ(toggle->getContentSize(), Size(24, 14));
    EXPECT_EQ(off->getParent(), nullptr);

    toggle->setSelectedIndex(1);
    EXPECT_EQ(seen.size(), 3u) << "setting the index runs no callback";
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(seen.size(), 3u);
    toggle->setSelectedIndex(7);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "an index past the list is refused";

    // Pressing the toggle is passed on to the sub-item on show, which is how its pressed image
    // would appear.
    toggle->selected();
    EXPECT_TRUE(off->isSelected());
    toggle->unselected();
    EXPECT_FALSE(off->isSelected());

    EXPECT_EQ(MenuItemToggle::createWithCallback(nullptr, nullptr), nullptr) << "a toggle needs a sub-item";
}

TEST_F(MenuItemTest, DisablingAToggleDisablesEverySubItemAndCleanupReachesTheHiddenOnes)
{
    MenuItemSprite* off = MenuItemSprite::createWithoutCallback(image(), nullptr, nullptr);
    MenuItemSprite* on = MenuItemSprite::createWithoutCallback(image(), nullptr, nullptr);
    int calls = 0;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback([&](Ref*) { ++calls; }, off, on);

    toggle->setEnabled(false);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_FALSE(on->isEnabled());
    // While disabled, an activation must leave the index alone as well as skip the callback;
    // otherwise the picture would change with nobody told.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(calls, 0);
    toggle->setEnabled(true);
    EXPECT_TRUE(off->isEnabled());
    EXPECT_TRUE(on->isEnabled());

    // Index 0 is current, so this sub-item is not a child of the toggle. A cleanup that walked the
    // children alone would miss it and leave the action running.
    on->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
    EXPECT_EQ(on->getNumberOfRunningActions(), 1);
    toggle->cleanup();
    EXPECT_EQ(on->getNumberOfRunningActions(), 0) << "the hidden sub-item was cleaned up too";
}

TEST_F(MenuItemTest, ACallbackMayReplaceItselfOrDropTheItem)
{
    MenuItem* item = MenuItem::create();
    // The callback gives this extra reference back while activate is still running, so the counts
    // balance.
    item->retain();
    int calls = 0;
    // Clearing the callback from within replaces the function that is being run, and the line
    // after it still reads the captured item. The activation therefore has to keep the running
    // function alive until it returns.
    item->setCallback([&, item](Ref*) {
        ++calls;
        item->setCallback(nullptr);
        item->release();
    });
    item->activate();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace ember
