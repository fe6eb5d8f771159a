// What lies over the battle on a headless GL view, with pictures of the
// game's sizes (each sheet one flat colour): the wave banner in its band,
// clear of the buttons and the unit panel at every window shape, the
// arena's names, and the pause, which dims the whole window and is lifted
// by the pause button.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/ui/Layout.h"
#include "ember/ui/UiInspector.h"
#include "game/model/ArenaRecords.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/OptionLayer.h"
#include "game/ui/PopupTestSupport.h"
#include "support/HeadlessScene.h"

namespace {

using battletest::BattleTest;
using ember::Rect;
using ember::Size;
using ember::Vec2;
using ember::test::Rgb;
using popuptest::Frame;
using popuptest::writeSheetInto;

// Each sheet in a colour of its own, so that a pixel tells whose it is.
constexpr Rgb kButtonColour{40, 160, 40};
constexpr Rgb kBattleColour{40, 60, 160};
constexpr Rgb kPanelColour{200, 50, 50};

const std::vector<Frame> kButtonFrames = {
    {"btn_setting_n.png", 64, 64},   {"btn_setting_s.png", 64, 64},   {"btn_itemBox_n.png", 64, 64},
    {"btn_itemBox_s.png", 64, 64},   {"btn_toggle_n.png", 100, 44},   {"btn_toggle_s.png", 100, 44},
    {"btn_longBar_n.png", 300, 56},  {"btn_longBar_s.png", 300, 56},  {"btn_longBar_d.png", 300, 56},
    {"btn_close_n.png", 56, 56},     {"btn_close_s.png", 56, 56},
};
const std::vector<Frame> kBattleFrames = {
    {"noticeBG.png", 96, 110},          {"battleEtherBar.png", 520, 70},      {"mapNameBanner.png", 230, 118},
    {"battleUnitInfoBar.png", 236, 44}, {"toggle_unitInfoOn_n.png", 64, 48},  {"toggle_unitInfoOn_s.png", 64, 48},
    {"toggle_unitInfoOff_n.png", 64, 48}, {"toggle_unitInfoOff_s.png", 64, 48}, {"btn_skillOn.png", 40, 40},
    {"btn_skillOff.png", 40, 40},       {"btn_pause_n.png", 52, 52},          {"btn_pause_s.png", 52, 52},
    {"btn_play_n.png", 52, 52},         {"btn_play_s.png", 52, 52},           {"btn_speedx1_n.png", 72, 52},
    {"btn_speedx1_s.png", 72, 52},      {"btn_speedx2_n.png", 72, 52},        {"btn_speedx2_s.png", 72, 52},
    {"btn_speedx4_n.png", 72, 52},      {"btn_speedx4_s.png", 72, 52},        {"battle_situation_cursor.png", 24, 28},
    {"battle_situationParty.png", 28, 28}, {"battle_situationEnemy.png", 28, 28},
};
const std::vector<Frame> kPanelFrames = {
    {"stopBG.png", 128, 96}, {"optionBG.png", 560, 420},
    {"optionContents.png", 440, 112}, {"popupLayerBG.png", 128, 96},
};

// A node's box in the window's design points (nodes here are not rotated).
Rect worldBox(const ember::Node* node)
{
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(node->getContentSize().width, node->getContentSize().height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool overlaps(const Rect& a, const Rect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

class BattleOverlayTest : public BattleTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        writeSheetInto(dir.path(), "ui/buttonList", kButtonFrames, kButtonColour);
        writeSheetInto(dir.path(), "ui/battleUI", kBattleFrames, kBattleColour);
        writeSheetInto(dir.path(), "ui/popUp", kPanelFrames, kPanelColour);
        for (const char* bar : {"ui/battle_situation_red.png", "ui/battle_situation_blue.png"}) {
            ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(bar), 352, 12, 90, 90, 90));
        }
    }

    void TearDown() override
    {
        if (view) {
            if (director->isPaused()) director->resume();
            closeScene();
        }
        clearScreenRegistry();
        BattleTest::TearDown();
    }

    // A party of `units` on the board's tiles.
    void fieldParty(int units)
    {
        user->roster.clear();
        user->formations[0].clear();
        for (int i = 0; i < units; ++i) {
            const std::int32_t classId = i % 2 == 0 ? 1 : 3;
            user->roster.push_back(battletest::record(classId, 10001 + i, 5));
            user->formations[0].push_back({classId, 10001 + i, i % 3, i / 3});
        }
    }

    // The battle on a window of this design size, in its first frame.
    BattleScene* openBattle(float width, float height)
    {
        std::string reason;
        if (!openScene(static_cast<int>(width / 2), static_cast<int>(height / 2), &reason)) {
            ADD_FAILURE() << reason;
            return nullptr;
        }
        view->setDesignResolutionSize(width, height, ember::ResolutionPolicy::SHOW_ALL);
        useSteppedClock();
        GameRandom::shared().seed(7);
        director->replaceScene(BattleScene::createScene(BoardArt::Mode::Full));
        frames(1);
        return battletest::runningBattleScreen(director);
    }

    // The colour drawn at a design point of the 960 x 640 window (drawn at
    // half size).
    Rgb colourAt(Vec2 point) const { return pixel(static_cast<int>(point.x / 2), static_cast<int>(point.y / 2)); }

    static bool sameColour(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4; }

    static std::vector<std::string> listedButtons()
    {
        std::vector<std::string> names;
        for (const auto& button : ember::ui::inspector::listScreen().buttons) names.push_back(button.name);
        return names;
    }

    static bool listed(const std::string& name)
    {
        const std::vector<std::string> names = listedButtons();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

};

class BannerBandTest : public BattleOverlayTest, public testing::WithParamInterface<Size>
{
};

TEST_P(BannerBandTest, TheBannerRunsInABandClearOfTheButtonsAndTheUnitPanel)
{
    const Size design = GetParam();
    // A party long enough to reach down past the band's height.
    fieldParty(8);
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    // The buttons and the panel have slid in; the banner still shows.
    frames(50);
    ASSERT_LT(screen->board->state, kBoardFighting);

    auto* window = dynamic_cast<ember::ui::Layout*>(screen->bannerWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isClippingEnabled()) << "the lines are drawn only inside the band";
    const Rect band = worldBox(window);
    EXPECT_EQ(band.size.height, 110.0f);
    EXPECT_GT(band.size.width, 480.0f);
    EXPECT_EQ(worldBox(screen->noticeBg).size.width, band.size.width) << "the backdrop fills the band";
    EXPECT_GT(screen->noticeBg->getOpacity(), 0) << "the banner is up";
    // Its two lines stand still over the backdrop, whole inside the band.
    int lines = 0;
    for (const ember::Node* line : window->getChildren()) {
        if (line == screen->noticeBg) continue;
        ++lines;
        const Rect box = worldBox(line);
        EXPECT_GE(box.getMinX(), band.getMinX()) << "a line leaves the band's left end";
        EXPECT_LE(box.getMaxX(), band.getMaxX()) << "a line leaves the band's right end";
        EXPECT_GE(box.getMinY(), band.getMinY());
        EXPECT_LE(box.getMaxY(), band.getMaxY());
    }
    EXPECT_EQ(lines, 2) << "the title and the stage";

    std::vector<const ember::Node*> hud;
    for (ember::Node* button : screen->speedToggle->getParent()->getChildren()) hud.push_back(button);
    ASSERT_EQ(hud.size(), 3u) << "settings, pause, speed";
    ember::Node* bars = screen->detailParts[BattleScene::kBarPart];
    for (ember::Node* layer : {bars, static_cast<ember::Node*>(screen->faceLayer)}) {
        for (ember::Node* entry : layer->getChildren()) {
            if (!dynamic_cast<ember::Menu*>(entry)) hud.push_back(entry);
        }
    }
    hud.push_back(screen->unitInfoToggle);
    hud.push_back(screen->situationRed);
    for (ember::Node* box : screen->potionMenu->getChildren()) hud.push_back(box);
    ASSERT_GE(hud.size(), 3u + 8u + 8u + 4u) << "the buttons, eight bars and eight faces, the boxes";
    for (const ember::Node* node : hud) {
        const Rect box = worldBox(node);
        EXPECT_FALSE(overlaps(band, box)) << node->getName() << " at " << box.origin.x << ", " << box.origin.y << " "
                                          << box.size.width << " x " << box.size.height;
    }
    // It stands clear of the bars along the top too.
    EXPECT_LE(band.origin.y + band.size.height, design.height - 126.0f);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, BannerBandTest,
                         testing::Values(Size(960, 640), Size(1136, 640), Size(1024, 768), Size(1517, 640)));

// The arena match's names stand on their plate between the ether bar and
// the map banner: on one line when they fit, else on two, smaller when
// even those are too long, never over either bar.
struct VersusNames
{
    const char* player;
    const char* opponent;
    bool oneLine;
};

class VersusPlateTest : public BattleOverlayTest, public testing::WithParamInterface<VersusNames>
{
};

TEST_P(VersusPlateTest, TheMatchsNamesStandBetweenTheEtherBarAndTheMapBanner)
{
    const VersusNames& c = GetParam();
    // A real font, so that the names have their widths.
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no DejaVu Sans";
    std::filesystem::create_directories(dir.file("fonts"));
    std::filesystem::copy_file(font, dir.file(game()->fontPath), std::filesystem::copy_options::overwrite_existing);
    user->nickname = c.player;
    auto opponent = std::make_shared<ArenaPlayerInfo>();
    opponent->nickname = c.opponent;
    opponent->units = {battletest::record(1, 20001, 5)};
    game()->isArenaBattle = true;
    game()->arenaMatchMode = kArenaRankingMatch;
    game()->arenaOpponent = opponent;
    BattleScene* screen = openBattle(960, 640);
    ASSERT_NE(screen, nullptr);
    frames(90);
    const ember::Node* plate = screen->getChildByName("battle.versus.plate");
    ASSERT_NE(plate, nullptr);
    const ember::Node* names = plate->getChildByName("battle.versus");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(labelText(names), std::string(c.player) + (c.oneLine ? " vs " : "\nvs ") + c.opponent);
    const Rect box = worldBox(plate);
    EXPECT_GE(box.origin.y + box.size.height, 600.0f) << "along the top";
    int bars = 0;
    for (const ember::Node* child : screen->getChildren()) {
        const Size size = child->getContentSize();
        if (size.equals(Size(520, 70)) || size.equals(Size(230, 118))) {
            ++bars;
            EXPECT_FALSE(overlaps(box, worldBox(child))) << size.width << " x " << size.height;
        }
    }
    EXPECT_EQ(bars, 2) << "the ether bar and the map banner";
}

INSTANTIATE_TEST_SUITE_P(Names, VersusPlateTest,
                         testing::Values(VersusNames{"Mira", "Tovan", true},
                                         VersusNames{"Traveller", "SwiftOtter1736", false},
                                         VersusNames{"WWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMM", false}));

// The pause dims the whole window, whatever its shape, under the word for
// the pause at its centre; it takes no tap itself: the screen's buttons
// stay where they were, and the pause button lifts it again.
class PauseOverlayTest : public BattleOverlayTest, public testing::WithParamInterface<Size>
{
};

TEST_P(PauseOverlayTest, DimsTheWholeWindowUnderItsWordAndThePauseButtonLiftsIt)
{
    const Size design = GetParam();
    BattleScene* screen = openBattle(design.width, design.height);
    ASSERT_NE(screen, nullptr);
    frames(50);
    auto* panel = dynamic_cast<OptionLayer*>(screen->optionLayer);
    ASSERT_NE(panel, nullptr);
    const Vec2 speedButton = screen->speedToggle->convertToWorldSpace(
        Vec2(screen->speedToggle->getContentSize().width / 2, screen->speedToggle->getContentSize().height / 2));
    const std::vector<Vec2> corners = {Vec2(4, 4), Vec2(design.width - 4, 4), Vec2(4, design.height - 4),
                                       Vec2(design.width - 4, design.height - 4)};
    ASSERT_TRUE(sameColour(colourAt(speedButton), kBattleColour)) << "the speed button shows";
    for (const Vec2& corner : corners) ASSERT_FALSE(sameColour(colourAt(corner), kPanelColour));

    ASSERT_TRUE(tapListed("battle.pause"));
    frames(1);
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(panel->isPaused());
    EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 1u) << "the button shows play";
    EXPECT_EQ(panel->pauseBackdrop()->getOpacity(), 255);
    EXPECT_EQ(panel->pauseLabel()->getOpacity(), 255);
    EXPECT_EQ(labelText(panel->pauseLabel()), "Paused");
    const ember::Node* word = panel->pauseLabel();
    const Vec2 wordAt = word->getParent()->convertToWorldSpace(word->getPosition());
    EXPECT_FLOAT_EQ(wordAt.x, design.width / 2) << "the word stands at the window's centre";
    EXPECT_FLOAT_EQ(wordAt.y, design.height / 2 + game()->labelOffsetY);
    // The dimming picture lies over everything, the buttons too.
    EXPECT_TRUE(sameColour(colourAt(speedButton), kPanelColour)) << "the dim covers the buttons";
    for (const Vec2& corner : corners) {
        EXPECT_TRUE(sameColour(colourAt(corner), kPanelColour)) << corner.x << ", " << corner.y;
    }
    EXPECT_TRUE(screen->bannerWindow->isVisible()) << "the banner stands still under the dim";
    // Nothing of the pause takes a tap: the screen's buttons answer as
    // before; the settings panel stays shut while paused.
    for (const char* name : {"battle.pause", "battle.speed", "battle.settings"}) EXPECT_TRUE(listed(name)) << name;
    ASSERT_TRUE(tapListed("battle.settings"));
    EXPECT_FALSE(panel->isShown());

    ASSERT_TRUE(tapListed("battle.pause"));
    frames(1);
    EXPECT_FALSE(director->isPaused());
    EXPECT_FALSE(panel->isPaused());
    EXPECT_EQ(screen->pauseToggle->getSelectedIndex(), 0u);
    EXPECT_EQ(panel->pauseBackdrop()->getOpacity(), 0);
    EXPECT_EQ(panel->pauseLabel()->getOpacity(), 0);
    EXPECT_TRUE(sameColour(colourAt(speedButton), kBattleColour)) << "the screen shows again";
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, PauseOverlayTest,
                         testing::Values(Size(960, 640), Size(1024, 768), Size(1517, 640)));

} // namespace
