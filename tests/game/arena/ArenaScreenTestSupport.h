// Helpers of the arena screen tests: the screen on the headless view at a
// design size of 960 x 640 (or wider), its art as stand-ins, a clock stepped
// 1/60 s a frame, the real ranking server in-process, the router with the
// game's screens (the others are named placeholders), and fingers that
// touch design points.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ArenaTestSupport.h"
#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "game/arena/ArenaScene.h"
#include "game/model/ArenaRecords.h"
#include "game/ui/PopupTestSupport.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace arenatest {

class ArenaScreenTest : public ArenaTest, public ember::test::HeadlessScene
{
protected:
    explicit ArenaScreenTest(float designWidth = 960.0f) : _designWidth(designWidth) {}

    void SetUp() override;
    void TearDown() override;

    // Starts the ranking server; the screens opened after it reach it.
    bool startServer();
    // The screens opened after it ask a server that never answers: they
    // stay as they open, waiting for the replies of the server's part.
    void silenceServer();

    // Runs a new arena scene and draws its first frame (with the art of
    // the tests' folder when asked, else stand-ins).
    ArenaScene* openArena(BoardArt::Mode artMode = BoardArt::Mode::StandIn);
    // The same, once the replies of its visit are in (the first reply, the
    // server's address, sends the rest).
    ArenaScene* openArenaAndSettle();
    // Drawn frames of 1/60 s on the test's clock.
    void frames(int count);
    void seconds(float duration);
    // Hands over the replies that arrive, without letting game time pass,
    // until `done` holds (10 s at most); returns done().
    bool waitFor(const std::function<bool()>& done);
    // Until every reply to the requests sent so far was handled.
    bool settleReplies();

    // A player registered on the server under the nickname, the party
    // uploaded, with the tutorial's four units placed; no screen is shown.
    void registerPlayer(const std::string& nickname);

    // The save slot as its file holds it now (the slot in memory stays).
    SaveSlot savedSlot() const;

    // The named node under `root` (depth first); null when none.
    static ember::Node* findNamed(ember::Node* root, const std::string& name);
    // Presses the named button of the screen's pop-up; false when there is
    // none.
    bool pressPopupButton(ArenaScene* arena, const std::string& name);

    ember::test::Finger finger(intptr_t id = 1) const { return ember::test::Finger(view, id); }

    // The running scene's name ("Arena Scene", "World Map Scene", ...).
    std::string runningSceneName() const;

    // The player's language's caption sheet, holding these pictures.
    void writeCaptionSheet(const std::vector<popuptest::Frame>& frames);

    LocalRankingServer local;
    std::unique_ptr<SilentPort> silent;
    ember::Director::Clock::time_point clock{};

private:
    float _designWidth;
};

// A row of one of the lists: a player of Korea whose comment is "Hi".
inline ArenaRankEntry rankEntry(const std::string& nickname, std::int32_t ranking, std::int32_t point)
{
    ArenaRankEntry made;
    made.nickname = nickname;
    made.ranking = ranking;
    made.point = point;
    made.nation = "kr";
    made.comment = "Hi";
    return made;
}

} // namespace arenatest
