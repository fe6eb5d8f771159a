// The text-input pop-ups: what the box shows and what the pop-up keeps as
// the edit box reports typing and the end of editing, the random-name
// button on the game's seeded random source, the nickname's delayed slide,
// and the box taking no input once the pop-up closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "ember/2d/text/Label.h"
#include "ember/ui/UiInspector.h"

namespace {

using ember::Vec2;
using Action = ember::ui::EditBoxDelegate::EditBoxEndAction;

// The random-name button: at (148, 70) in the menu of the name pop-up.
const Vec2 kRandomButton(288 + 194 + 148, 170 + 44 + 70);

// Calls the edit box's delegate methods directly, as the box would while a player types, and
// compares two texts that can differ: editText, which the pop-up keeps and a host reads, and the
// text the box shows. The tables written in SetUp() give the titles and the 200 stock names, and
// the shared random source is seeded so that the drawn name can be foretold. Other tests step the
// clock to find when a pop-up starts and stops taking taps.
class PopupInputTest : public popuptest::PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // A skip in the base only returns from the base's SetUp(), so without this line the tables
        // would still be written.
        if (IsSkipped()) return;
        std::vector<LocalString> texts{{21337, "Name", "Name", "Name"},
                                       {21346, "Comment", "Comment", "Comment"},
                                       {21347, "Nickname", "Nickname", "Nickname"}};
        // Text 40000 + n is stock name n: 40007 reads "stock 7". The three texts are alike, so it
        // does not matter which one the game shows.
        for (int n = 1; n <= 200; ++n) {
            const std::string name = "stock " + std::to_string(n);
            texts.push_back({40000 + n, name, name, name});
        }
        writeTablesWithTexts(texts);
    }

    // What the next random name is, drawn the way the button draws it.
    static std::string nextStockName(std::uint32_t seed)
    {
        // Holds as long as the button's draw is the first after seeding and takes the same range,
        // 1 to 200.
        GameRandom random(seed);
        return "stock " + std::to_string(random.intInRange(1, 200));
    }
};

TEST_F(PopupInputTest, TheInitialTextShowsInTheBoxButIsNotKept)
{
    struct Case
    {
        const char* what;
        PopupLayer* popup;
        const char* title;
        float boxWidth;
    };
    int confirmed = 0;
    // Not empty, so that a callback that never ran is told from one that read an empty text.
    std::string read = "unset";
    // Declared before it is made because the callback given to createNamePop() reads it; by the
    // time of the tap it is set.
    PopupLayer* name = nullptr;
    auto confirm = [&](ember::Ref*) {
        ++confirmed;
        read = name->editText;
    };
    name = PopupLayer::createNamePop("Aldo", nullptr, confirm);
    const Case cases[] = {
        {"name", name, "Name", 292},
        {"comment", PopupLayer::createCommentPop("Hi all", nullptr, nullptr), "Comment", 330},
        {"nickname", PopupLayer::createNicknamePop("Ace", nullptr, nullptr, 0.0f), "Nickname", 330},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.popup, nullptr) << c.what;
        ASSERT_NE(c.popup->editBox, nullptr) << c.what;
        EXPECT_EQ(c.popup->popLabel->getString(), c.title) << c.what;
        EXPECT_EQ(c.popup->editBox->getContentSize(), ember::Size(c.boxWidth, 40)) << c.what;
        EXPECT_EQ(c.popup->editBox->getMaxLength(), -1) << c.what << ": the hosts cut what they keep";
        EXPECT_EQ(c.popup->editBox->getName(), "popup.text") << c.what;
        EXPECT_TRUE(c.popup->editText.empty()) << c.what;
    }
    EXPECT_EQ(name->editBox->getText(), "Aldo");

    show(name);
    seconds(0.6f);
    EXPECT_TRUE(name->isPopReady);
    std::vector<std::string> listed;
    for (const auto& button : ember::ui::inspector::listScene(scene).buttons) listed.push_back(button.name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"popup.no", "popup.random", "popup.text", "popup.yes"}));
    tap(popuptest::kQuestionYes);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(read, "") << "confirmed without touching the box";
}

TEST_F(PopupInputTest, EveryChangeIsKeptAndTheEndOfAnEditShowsWhatIsKept)
{
    PopupLayer* popup = show(PopupLayer::createCommentPop("Hi all", nullptr, nullptr));
    ASSERT_NE(popup, nullptr);
    ember::ui::EditBox* box = popup->editBox;

    // An edit begun and ended without typing empties the box.
    popup->editBoxEditingDidBegin(box);
    // The end of an edit copies editText into the box. The initial "Hi all" was never kept, so
    // what is copied is empty.
    popup->editBoxEditingDidEndWithAction(box, Action::RETURN);
    popup->editBoxReturn(box);
    EXPECT_EQ(box->getText(), "");

    popup->editBoxTextChanged(box, "G");
    popup->editBoxTextChanged(box, "Good game");
    EXPECT_EQ(popup->editText, "Good game");
    box->setText("something else");
    popup->editBoxEditingDidEndWithAction(box, Action::UNKNOWN);
    EXPECT_EQ(box->getText(), "Good game");
}

TEST_F(PopupInputTest, TheRandomButtonPutsAStockNameInBothPlaces)
{
    for (bool effectsOn : {true, false}) {
        game()->seOn = effectsOn;
        services.calls.clear();
        // Seeded before the pop-up is made: a draw during its creation or slide would shift the
        // name the button gets.
        GameRandom::shared().seed(99);
        PopupLayer* popup = show(PopupLayer::createNamePop("Aldo", nullptr, nullptr));
        ASSERT_NE(popup, nullptr);
        seconds(0.6f);
        popup->editBoxTextChanged(popup->editBox, "typed");

        tap(kRandomButton);
        const std::string drawn = nextStockName(99);
        EXPECT_EQ(popup->editText, drawn) << "effects " << effectsOn;
        EXPECT_EQ(popup->editBox->getText(), drawn);
        const std::vector<std::string> click{"effect sound/se_click1.wav"};
        EXPECT_EQ(services.calls, effectsOn ? click : std::vector<std::string>{});

        // Typing goes on from the drawn name.
        popup->editBoxTextChanged(popup->editBox, drawn + "x");
        EXPECT_EQ(popup->editText, drawn + "x");
        // Closed and slid out before the next round puts a new pop-up in the same place.
        popup->removePopLayer();
        seconds(0.6f);
    }
}

TEST_F(PopupInputTest, TheNicknameBoxSlidesInAfterItsDelayOverADimThatBlocksAtOnce)
{
    PopupLayer* popup = show(PopupLayer::createNicknamePop("", nullptr, nullptr, 2.0f));
    ASSERT_NE(popup, nullptr);
    seconds(2.0f);
    EXPECT_EQ(popup->popBG->getPosition(), Vec2(0, 1000));
    EXPECT_EQ(popup->popLayerBG->getOpacity(), 120);
    tap(popuptest::kScreenCorner);
    EXPECT_EQ(hostTaps, 0);
    // At 2.45 seconds in all the box is not yet ready, at 2.55 it is: the slide takes about half a
    // second after the delay of 2.
    seconds(0.45f);
    EXPECT_FALSE(popup->isPopReady);
    seconds(0.1f);
    EXPECT_TRUE(popup->isPopReady);
}

TEST_F(PopupInputTest, AClosingPopupTakesNoMoreInput)
{
    int no = 0;
    PopupLayer* popup = show(PopupLayer::createNamePop("", counting(no), nullptr));
    ASSERT_NE(popup, nullptr);
    seconds(0.6f);
    popup->removePopLayer();
    EXPECT_FALSE(popup->editBox->isEnabled());
    // No time is run after removePopLayer(), so these taps come right at the start of the closing;
    // they must reach neither the name draw nor the callback.
    tap(kRandomButton);
    tap(popuptest::kQuestionNo);
    EXPECT_EQ(no, 0);
    EXPECT_TRUE(popup->editText.empty());
}

} // namespace
