// The prologue and the epilogue on the clock: the prologue types its text
// one UTF-16 unit per 0.1 s from 4 s on, a tap completes it, the next tap
// leaves; the epilogue leaves on the first tap from 14 s on; neither takes
// the back key, and both start the world music paused when music is off.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/ui/UiInspector.h"
#include "game/shell/EpilogueScene.h"
#include "game/shell/PrologueScene.h"
#include "game/ui/BattleText.h"
#include "game/ui/PopupTestSupport.h"

namespace {

using shelltest::ShellTest;

// "Hello" in Korean: five characters of three UTF-8 bytes each, one UTF-16
// unit each.
const std::string kKoreanHello = "\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94";

class StoryScenesTest : public ShellTest
{
protected:
    // Coarse frames keep the long waits cheap.
    static constexpr double kStep = 0.05;

    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        writeTablesWithTexts(
            {{34001, "Once", kKoreanHello, "Mukashi"}, {30174, "The end", "Kkeut", "Owari"}});
        GameData::destroyInstance();
        game()->language = 1; // Korean
        services.calls.clear();
    }

    bool listed(const std::string& name) const
    {
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return true;
        }
        return false;
    }
};

// The banners come from the language's sheet (frames of sizes of their own,
// so that each is told apart on the test's page).
TEST_F(StoryScenesTest, TheBannersAreThePlayersLanguages)
{
    popuptest::writeSheetInto(dir.path(), "local/ko/btnTitle",
                              {{"enterWorld.png", 520, 110}, {"congratulations.png", 560, 120},
                               {"toBeContinued.png", 500, 100}});
    game()->localFolder = "local/ko/";
    const auto shows = [](const ember::Sprite* sprite, const char* frameName) {
        ember::SpriteFrame* frame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    };
    start(ScreenId::Prologue);
    PrologueScene* prologue = runningLayer<PrologueScene>();
    ASSERT_NE(prologue, nullptr);
    EXPECT_TRUE(shows(prologue->prompt, "enterWorld.png"));
    director->replaceScene(createScreen(ScreenId::Epilogue));
    frame();
    EpilogueScene* epilogue = runningLayer<EpilogueScene>();
    ASSERT_NE(epilogue, nullptr);
    EXPECT_TRUE(shows(epilogue->titlePicture, "congratulations.png"));
    EXPECT_TRUE(shows(epilogue->prompt, "toBeContinued.png"));
}

TEST_F(StoryScenesTest, PrologueTypesOneUtf16UnitPerTenthOfASecond)
{
    start(ScreenId::Prologue);
    PrologueScene* prologue = runningLayer<PrologueScene>();
    ASSERT_NE(prologue, nullptr);
    EXPECT_EQ(prologue->getName(), "prologue.screen");
    tap();
    backKey();
    runUntil(3.9, kStep);
    tap();
    EXPECT_EQ(prologue->textState, PrologueScene::kWaitingForText) << "taps in the first 4 s do nothing";
    EXPECT_FALSE(listed("prologue.screen"));

    // When each unit appeared, and when the prompt started: frame by frame.
    std::vector<double> typedAt;
    double completeAt = -1.0;
    while (now() < 6.0 && completeAt < 0.0) {
        frame();
        const std::size_t shown = prologue->shownText.size();
        if (shown > typedAt.size()) typedAt.push_back(now());
        if (prologue->textState == PrologueScene::kTextShown) completeAt = now();
    }
    EXPECT_EQ(prologue->fullText.size(), 5u);
    ASSERT_EQ(typedAt.size(), 5u);
    EXPECT_GE(typedAt[0], 4.0);
    EXPECT_LE(typedAt[0], 4.1 + 2 * kFrame);
    for (std::size_t i = 1; i < typedAt.size(); ++i)
        EXPECT_NEAR(typedAt[i] - typedAt[i - 1], 0.1, 1.5 * kFrame);
    EXPECT_NEAR(completeAt - typedAt.back(), 0.1, 1.5 * kFrame) << "the prompt one tick after the last unit";
    EXPECT_EQ(labelText(prologue->textLabel), kKoreanHello);
    EXPECT_TRUE(prologue->leaveAllowed);
    EXPECT_TRUE(listed("prologue.screen"));

    // Typed out on its own: the very next tap leaves.
    tap();
    runFor(1.0, kStep);
    EXPECT_EQ(runningName(), "World Map Scene");
    EXPECT_EQ(services.calls,
              (std::vector<std::string> {"screen World Map Scene", "music loop sound/bgm_world.mp3"}));
}

TEST_F(StoryScenesTest, PrologueTapDuringTypingShowsAllThenLeavesASecondLater)
{
    game()->bgmOn = false;
    start(ScreenId::Prologue);
    PrologueScene* prologue = runningLayer<PrologueScene>();
    ASSERT_NE(prologue, nullptr);
    runUntil(4.15, kStep);
    ASSERT_EQ(prologue->textState, PrologueScene::kTyping);
    tap();
    EXPECT_EQ(prologue->textState, PrologueScene::kTextShown);
    EXPECT_EQ(labelText(prologue->textLabel), kKoreanHello);
    EXPECT_FALSE(listed("prologue.screen"));
    runFor(0.9, kStep);
    tap();
    backKey();
    runFor(0.6, kStep);
    EXPECT_EQ(runningLayer<PrologueScene>(), prologue) << "a tap within 1 s does nothing";
    EXPECT_TRUE(listed("prologue.screen"));
    tap();
    tap();
    runFor(1.0, kStep);
    EXPECT_EQ(runningName(), "World Map Scene");
    EXPECT_EQ(services.calls, (std::vector<std::string> {"screen World Map Scene", "music loop sound/bgm_world.mp3",
                                                         "music pause"}));
}

TEST_F(StoryScenesTest, EpilogueLeavesForTheCreditsOnTheFirstTapFrom14Seconds)
{
    registerScreen(ScreenId::Credits, {});
    start(ScreenId::Epilogue);
    EpilogueScene* epilogue = runningLayer<EpilogueScene>();
    ASSERT_NE(epilogue, nullptr);
    EXPECT_EQ(services.calls, (std::vector<std::string> {"music loop sound/bgm_world.mp3"}));
    EXPECT_EQ(labelText(epilogue->textLabel), "Kkeut");
    for (double at : {1.0, 5.0, 9.0, 13.9}) {
        runUntil(at, kStep);
        tap();
        backKey();
    }
    EXPECT_EQ(runningLayer<EpilogueScene>(), epilogue);
    EXPECT_FALSE(listed("epilogue.screen"));
    // The picture has zoomed in and the text faded in by then.
    EXPECT_EQ(epilogue->titlePicture->getScale(), 1.0f);
    EXPECT_EQ(epilogue->titlePicture->getOpacity(), 255);
    EXPECT_EQ(epilogue->textLabel->getOpacity(), 255);

    runUntil(14.1, kStep);
    EXPECT_TRUE(epilogue->leaveAllowed);
    EXPECT_TRUE(listed("epilogue.screen"));
    tap();
    tap();
    tap();
    runFor(1.0, kStep);
    EXPECT_EQ(sceneNames(), (std::vector<std::string> {"Epilogue Scene", "-> Ending Scene", "Ending Scene"}));
    EXPECT_NEAR(enteredAt("-> Ending Scene"), 14.1 + kStep, kStep / 2);
}

TEST_F(StoryScenesTest, EpilogueMusicSwitchedOffIsPausedAtOnce)
{
    game()->bgmOn = false;
    start(ScreenId::Epilogue);
    EXPECT_EQ(services.calls,
              (std::vector<std::string> {"music loop sound/bgm_world.mp3", "music pause"}));
}

} // namespace
