// A host's pop-up slot: one pop-up at a time at z-order 1000 in the middle
// of the visible area, a new one opening while the old one slides out, the
// back key that waits for the ready flag, and pop-ups that left by
// themselves.
#include "game/ui/PopupSlot.h"

#include <gtest/gtest.h>

#include "PopupTestSupport.h"

namespace {

using popuptest::PopupTest;
using ember::Vec2;

class PopupSlotTest : public PopupTest
{
protected:
    PopupLayer* question() { return PopupLayer::createYesNo("Leave?", "No", "Yes", nullptr, nullptr, true, true); }
};

TEST_F(PopupSlotTest, OnePopupPerHostAtZThousandInTheMiddle)
{
    PopupSlot slot;
    PopupLayer* first = slot.open(host, question());
    ASSERT_NE(first, nullptr);
    first->retain();
    EXPECT_EQ(first->getParent(), host);
    EXPECT_EQ(first->getLocalZOrder(), 1000);
    EXPECT_EQ(first->getPosition(), popuptest::kCentre);
    seconds(0.6f);

    // A new one opens at once; the old one finishes its slide-out.
    PopupLayer* second = slot.open(host, question());
    EXPECT_EQ(slot.get(), second);
    EXPECT_TRUE(first->isClosing());
    EXPECT_TRUE(onStage(second));
    seconds(0.6f);
    EXPECT_FALSE(onStage(first));
    EXPECT_TRUE(onStage(second));
    first->release();

    // A host whose origin is the screen's centre.
    PopupSlot centred;
    EXPECT_EQ(centred.open(host, question(), true)->getPosition(), Vec2(0, 0));
}

TEST_F(PopupSlotTest, TheBackKeyClosesAPopupOnlyOnceItIsReady)
{
    PopupSlot slot;
    EXPECT_FALSE(slot.handleBackKey()) << "no pop-up: the key is the host's";
    PopupLayer* popup = slot.open(host, question());
    popup->retain();
    seconds(0.4f);
    EXPECT_TRUE(slot.handleBackKey());
    EXPECT_FALSE(popup->isClosing()) << "still sliding in";
    EXPECT_EQ(slot.get(), popup);
    seconds(0.2f);
    EXPECT_TRUE(slot.handleBackKey());
    EXPECT_TRUE(popup->isClosing());
    EXPECT_TRUE(slot.empty());
    EXPECT_FALSE(slot.handleBackKey());
    popup->release();

    // A banner never gets ready: the key leaves it up.
    PopupLayer* banner = slot.open(host, PopupLayer::createBlankPop("Saving...", ember::Color3B::WHITE));
    seconds(2.0f);
    EXPECT_TRUE(slot.handleBackKey());
    EXPECT_FALSE(banner->isClosing());
}

TEST_F(PopupSlotTest, APopupThatLeftByItselfCountsAsGone)
{
    PopupSlot slot;
    slot.open(host, PopupLayer::createToast("Saved", ember::Color3B::WHITE, 1.0f));
    EXPECT_FALSE(slot.empty());
    seconds(2.2f);
    EXPECT_TRUE(slot.empty());
    EXPECT_FALSE(slot.handleBackKey());

    slot.open(host, question());
    host->removeAllChildren();
    EXPECT_TRUE(slot.empty()) << "its screen went away";
    slot.close();
}

} // namespace
