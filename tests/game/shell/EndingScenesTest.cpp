// The ending credits on the clock (25 labels 4 s apart, the closing text
// created at 92 s and stopped at 100 s, the logo at 124 s; music once,
// whatever the switch says; nothing skips it) and the exit scene, which
// ends the director's loop after 1.8 s instead of the process.
#include <gtest/gtest.h>

#include <map>

#include "ShellTestSupport.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "game/shell/EndProcessScene.h"
#include "game/shell/EndingScene.h"
#include "game/model/Language.h"
#include "game/ui/BattleText.h"

namespace {

using shelltest::ShellTest;

using EndingScenesTest = ShellTest;
// The credit texts need the tables alone.
using EndingCreditsTest = gametest::GameTest;

TEST_F(EndingCreditsTest, TextsByIndex)
{
    for (int index : {-1, 0, 21, 22, 24, 25, 100}) EXPECT_EQ(EndingScene::getCreditText(index), "") << index;
    for (int index = 1; index <= 20; ++index) {
        const std::string text = EndingScene::getCreditText(index);
        EXPECT_FALSE(text.empty()) << index;
        if (index >= 2 && index <= 19) {
            EXPECT_NE(text.find("\n\n"), std::string::npos) << "heading, gap, names";
        }
    }
    EXPECT_NE(EndingScene::getCreditText(23).find("Thank you for playing"), std::string::npos);
}

TEST_F(EndingCreditsTest, TheCreditsReadTheSameInEveryLanguage)
{
    for (int language : {kLanguageEnglish, kLanguageKorean, kLanguageJapanese}) {
        game()->language = language;
        EXPECT_EQ(EndingScene::getCreditText(1), "OSTREVAN\n(The Tarvossa Chronicles, Part 2)") << language;
    }
}

TEST_F(EndingScenesTest, CreditsRiseFourSecondsApartAndEndAtTheLogo)
{
    game()->bgmOn = false;
    start(ScreenId::Credits);
    EndingScene* ending = runningLayer<EndingScene>();
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(services.calls,
              (std::vector<std::string> {"screen Ending Scene", "music once sound/BGM_ending.mp3"}));
    tap();
    backKey();

    // When each label was made, and where each one was last seen.
    std::map<int, double> createdAt;
    std::map<int, double> lastY;
    std::map<int, double> goneAt;
    double closingStoppedAt = -1.0;
    auto look = [&] {
        std::map<int, double> seen;
        for (ember::Node* child : ending->getChildren())
            // The credits, not the black they rise over.
            if (!dynamic_cast<ember::LayerColor*>(child)) seen[child->getTag()] = child->getPositionY();
        for (const auto& [tag, y] : seen) {
            if (!createdAt.count(tag)) createdAt[tag] = now();
            if (tag == 23 && closingStoppedAt < 0.0 && lastY.count(23) && lastY[23] == y && y > 200.0)
                closingStoppedAt = now();
            lastY[tag] = y;
        }
        for (const auto& [tag, at] : createdAt) {
            if (!seen.count(tag) && !goneAt.count(tag)) goneAt[tag] = now();
        }
    };
    look();
    while (now() < 123.5) {
        frame();
        look();
    }
    EXPECT_EQ(runningLayer<EndingScene>(), ending) << "nothing skips the credits";
    // Every chained step starts on the frame after the one before it ends,
    // so each label may come a frame later than the one before.
    auto within = [](double at, double seconds, int lateFrames) {
        return at >= seconds - kFrame && at <= seconds + lateFrames * kFrame;
    };
    ASSERT_EQ(createdAt.size(), 25u);
    for (const auto& [tag, at] : createdAt) EXPECT_TRUE(within(at, 4.0 * tag, tag + 3)) << "label " << tag << " " << at;
    EXPECT_TRUE(within(closingStoppedAt, 100.0, 30)) << closingStoppedAt;
    EXPECT_NEAR(lastY[23], 204.0, 0.01);
    // A label goes at its first check above 840 (height 640 + 200): 1004.
    EXPECT_TRUE(within(goneAt[0], 24.0, 8)) << goneAt[0];
    EXPECT_TRUE(within(goneAt[1], 28.0, 10)) << goneAt[1];
    EXPECT_EQ(count("music stop"), 0);

    runUntil(125.0);
    EXPECT_TRUE(within(enteredAt("-> Logo Scene"), 124.0, 35)) << enteredAt("-> Logo Scene");
    EXPECT_EQ(runningName(), "Logo Scene");
    EXPECT_EQ(count("music stop"), 1);
    EXPECT_EQ(count("music once sound/BGM_ending.mp3"), 1);
    EXPECT_EQ(count("music pause"), 0) << "the ending music ignores the switch";
}

TEST_F(EndingScenesTest, TheExitSceneEndsTheLoopAfterItsFade)
{
    start(ScreenId::Exit);
    EndProcessScene* exit = runningLayer<EndProcessScene>();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->logo->getPosition(), ember::Vec2(480, 320));
    runUntil(0.45, 0.05);
    EXPECT_EQ(exit->logo->getOpacity(), 255);
    // Frames until the director is asked to end; the next pass of the loop
    // purges it, and main returns after that.
    while (!director->isPurgeDirectorInNextLoop() && now() < 3.0) frame(0.05);
    // 0.4 + 1.0 + 0.4 s, each step starting on the frame after the last.
    EXPECT_GE(now(), 1.8);
    EXPECT_LE(now(), 1.8 + 4 * 0.05);
    EXPECT_EQ(exit->logo->getOpacity(), 0);
}

} // namespace
