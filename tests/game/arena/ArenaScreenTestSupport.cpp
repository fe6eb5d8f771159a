/*
 * Runs real arena screens in a headless view, with helpers to open them, press their buttons and
 * read back the save file. Set-up points the arena's server setting at a port that refuses, so a
 * test calls startServer() or silenceServer() before it opens a screen. Two kinds of time are kept
 * apart: frames() and seconds() step the clock the director reads, while waitFor() and
 * settleReplies() tick the scheduler by zero seconds until replies arrive.
 */
#include "ArenaScreenTestSupport.h"

#include "ember/2d/menu/MenuItem.h"
#include "ember/network/HttpClient.h"
#include "game/app/GameScreens.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaSender.h"
#include "game/router/ScreenRouter.h"

namespace arenatest {

void ArenaScreenTest::SetUp()
{
    ArenaTest::SetUp();
    // A skip ends the set-up and keeps the test body from running, but TearDown() still runs.
    if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
    std::string reason;
    // Both sides of the design are halved, so 960 x 640 gives a 480 x 320 view of the same
    // proportions.
    if (!openScene(static_cast<int>(_designWidth / 2.0f), 320, &reason)) GTEST_SKIP() << reason;
    view->setDesignResolutionSize(_designWidth, 640.0f, ember::ResolutionPolicy::SHOW_ALL);
    director->setTimeSource([this] { return clock; });
    // Replies are handed over without game time passing.
    tickSeconds = 0.0f;
    // ArenaTest::SetUp() put the recording screen here; these tests work with the real one.
    gameData->setArenaScene(nullptr);
    // Until a test starts the ranking server (or silences it), the arena's
    // first request fails at once: the screen says the server is not
    // answering.
    ember::UserDefault::getInstance()->setStringForKey(kSettingArenaServer,
                                                       "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    clearScreenRegistry();
    registerGameScreens();
}

void ArenaScreenTest::TearDown()
{
    // Replies still on their way are dropped: the client goes with this
    // test's director, before the screen does.
    ember::network::HttpClient::destroyInstance();
    if (view) closeScene();
    clearScreenRegistry();
    ArenaTest::TearDown();
    local.stop();
    silent.reset();
}

bool ArenaScreenTest::startServer()
{
    return local.start(dir.file("server"));
}

void ArenaScreenTest::silenceServer()
{
    silent = std::make_unique<SilentPort>();
    ember::UserDefault::getInstance()->setStringForKey(kSettingArenaServer,
                                                       "http://127.0.0.1:" + std::to_string(silent->port()) + "/");
}

ArenaScene* ArenaScreenTest::openArena(BoardArt::Mode artMode)
{
    ember::Scene* scene = ArenaScene::createScene(artMode);
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    scene->setName(screenSceneName(ScreenId::Arena));
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    frames(1);
    for (ember::Node* child : scene->getChildren()) {
        if (auto* arena = dynamic_cast<ArenaScene*>(child)) return arena;
    }
    ADD_FAILURE() << "the arena scene holds no arena screen";
    return nullptr;
}

ArenaScene* ArenaScreenTest::openArenaAndSettle()
{
    ArenaScene* arena = openArena();
    // A settle covers only the requests sent before it. The second one waits for those that the
    // handlers sent during the first.
    settleReplies();
    settleReplies();
    return arena;
}

void ArenaScreenTest::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        clock += std::chrono::microseconds(16667);
        director->mainLoop();
    }
}

void ArenaScreenTest::seconds(float duration)
{
    // Rounds to the nearest frame: 0.51 s is 30.6 frames, and adding 0.5 makes it 31 where plain
    // truncation would give 30.
    frames(static_cast<int>(duration * 60.0f + 0.5f));
}

bool ArenaScreenTest::waitFor(const std::function<bool()>& done)
{
    const bool reached = tickUntil(done);
    EXPECT_TRUE(reached) << "what the test waited for did not happen";
    return reached;
}

bool ArenaScreenTest::settleReplies()
{
    return settle();
}

void ArenaScreenTest::registerPlayer(const std::string& nickname)
{
    // Each step needs the one before it: the address must be in before an account is asked for,
    // and the account before the upload. A failed ASSERT returns from this helper only, so the
    // calling test goes on.
    user->completeTutorial();
    beginArenaVisit();
    ASSERT_TRUE(waitFor([&] { return !gameData->arenaServerAddress.empty(); }));
    ASSERT_TRUE(requestArenaAccount(nickname));
    ASSERT_TRUE(waitFor([&] { return arenaAccount().has_value(); }));
    ASSERT_TRUE(uploadArenaParty());
    ASSERT_TRUE(settle());
}

SaveSlot ArenaScreenTest::savedSlot() const
{
    const SaveFileBytes file = readSaveFile(slotPath());
    EXPECT_EQ(file.status, SaveFileBytes::Status::kRead) << file.problem;
    const SaveSlotDecoding read = decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr);
    EXPECT_TRUE(read.readable) << read.problem;
    return read.slot;
}

ember::Node* ArenaScreenTest::findNamed(ember::Node* root, const std::string& name)
{
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (ember::Node* child : root->getChildren()) {
        if (ember::Node* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

bool ArenaScreenTest::pressPopupButton(ArenaScene* arena, const std::string& name)
{
    PopupLayer* popup = arena->popup.get();
    // Without a pop-up, findNamed() gets null and returns null, and the cast keeps it null. A node
    // of that name that is no menu item gives false too.
    auto* button = dynamic_cast<ember::MenuItem*>(findNamed(popup, name));
    if (!button) return false;
    button->activate();
    return true;
}

std::string ArenaScreenTest::runningSceneName() const
{
    const ember::Scene* scene = director->getRunningScene();
    return scene ? scene->getName() : std::string();
}

void ArenaScreenTest::writeCaptionSheet(const std::vector<popuptest::Frame>& frames)
{
    std::string sheet = gameData->captionSheet();
    const std::string extension = ".plist";
    // The name must end in ".plist", as the last six characters are cut without a look.
    sheet.resize(sheet.size() - extension.size());
    popuptest::writeSheetInto(dir.path(), sheet, frames);
}

} // namespace arenatest
