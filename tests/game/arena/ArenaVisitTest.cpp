// Visits to the arena screen against the real ranking server: registration
// through the nickname pop-up (with the device's country), the standing and
// the away notice, another player's details from a row of the best list,
// and a reply that comes after the screen has gone.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdlib>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/ArenaRecords.h"
#include "server/admin/Admin.h"
#include "server/protocol/RequestBodies.h"

namespace {

using arenatest::ArenaScreenTest;

// The locale variables, set for one test and put back after it.
class LocaleGuard
{
public:
    // Each value is copied into a string before unsetenv, since the pointer from getenv need not
    // stay valid afterwards. A variable that was not set is kept as nullopt, which differs from
    // one set to an empty text. The test then begins without a locale.
    LocaleGuard()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    // A variable that was absent is removed again, so a LANG set by a test body does not leak into
    // later tests of the same process.
    ~LocaleGuard()
    {
        for (const auto& [name, value] : _saved) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }

private:
    // What is put back is limited to these names; a test that sets another locale variable has to
    // add it here. They are literals, so _saved can hold the bare pointers.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

// The game and the Visitor talk to the same local server, so a test can change the ranking behind
// the game's back and then see how the screen shows it.
class ArenaVisitTest : public ArenaScreenTest
{
protected:
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before a server is started.
        if (IsSkipped()) return;
        ASSERT_TRUE(startServer());
        // Texts with their arguments, to see them filled.
        gametest::FixtureTables tables = saveTables();
        // The three strings are alike, so the result does not depend on which of them the game
        // reads.
        tables.texts.push_back({21351, "Welcome, %s!", "Welcome, %s!", "Welcome, %s!"});
        tables.texts.push_back({21353, "Away %d %d %d %d", "Away %d %d %d %d", "Away %d %d %d %d"});
        // The files have to be written before the game loads them again, or the two texts above
        // would not be found.
        writeTables(tables);
        game()->loadDataTables();
    }

    // The text of the pop-up the screen holds; empty without one.
    static std::string popupText(ArenaScene* arena)
    {
        // A pop-up without a label gives an empty text too, so an empty result does not prove that
        // no pop-up is up; the tests check the pointer for that.
        PopupLayer* popup = arena->popup.get();
        return popup && popup->popLabel ? popup->popLabel->getString() : std::string();
    }

    // A second player, registered and fighting through the server directly.
    struct Visitor
    {
        httplib::Client http;
        std::optional<ranking::Account> account;

        explicit Visitor(int port) : http("127.0.0.1", port) {}

        // The command serves as the path. A request that gets no reply returns an empty string,
        // which error() turns into "" and not "0", so a check for success fails on it.
        std::string post(const ranking::ArenaRequest& request)
        {
            const auto reply = http.Post("/" + std::string(request.command), request.body, "application/json");
            return reply ? reply->body : std::string();
        }
        // "0" is the server's word for success. A reply that is no JSON object or lacks the field
        // gives "", while a field that is not a string would break GetString's precondition.
        std::string error(const std::string& reply)
        {
            rapidjson::Document json;
            json.Parse(reply.c_str());
            return json.IsObject() && json.HasMember("error") ? json["error"].GetString() : "";
        }
    };

};

TEST_F(ArenaVisitTest, ANewPlayerRegistersThroughTheNicknamePopup)
{
    // The guard comes before setenv: its constructor clears the three variables, so LANG alone
    // decides the country, and its destructor undoes the change.
    LocaleGuard locale;
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    user->completeTutorial();
    // Someone holds the first choice already.
    Visitor other(local.server->port());
    // The name is taken on the server without the game knowing, so the refusal has to come from
    // the reply.
    ASSERT_EQ(other.error(other.post(ranking::request::accountCreate("Taken"))), "0");

    ArenaScene* arena = openArenaAndSettle();
    ASSERT_NE(arena->popup.get(), nullptr);
    ASSERT_NE(arena->popup.get()->editBox, nullptr) << "the nickname pop-up";
    // "ko_KR.UTF-8" gives "kr", the region in lower case, and it is set before a nickname is
    // confirmed.
    EXPECT_EQ(user->nation, "kr");

    arena->popup.get()->editText = "Taken";
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    // The refusal comes over the network, so the pop-up is waited for. It is read anew through
    // arena->popup, as it may be another object than before.
    ASSERT_TRUE(waitFor([&] { return arena->popup.get() != nullptr; }));
    EXPECT_EQ(user->arenaAccountId, kNoArenaAccount);
    ASSERT_NE(arena->popup.get()->editBox, nullptr) << "asked again";
    // With the refused name in the box, ready to be changed; the notice
    // saying why is still up as the pop-up comes back.
    EXPECT_EQ(arena->popup.get()->editText, "Taken");
    EXPECT_EQ(arena->popup.get()->editBox->getText(), "Taken");
    seconds(1.9f);
    bool toasted = false;
    // The notice is recognised by its z order of 2000 among the arena's direct children.
    for (ember::Node* child : arena->getChildren()) toasted |= child->getLocalZOrder() == 2000;
    EXPECT_TRUE(toasted);

    arena->popup.get()->editText = "Newcomer";
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    ASSERT_TRUE(waitFor([&] { return arenaAccount().has_value(); }));
    EXPECT_EQ(popupText(arena), "Welcome, Newcomer!");
    EXPECT_EQ(labelText(arena->nicknameLabel), "Newcomer");
    EXPECT_EQ(savedSlot().nickname, "Newcomer");
    // The replies still under way are let in first, so that the question below finds the uploaded
    // party on the server.
    settleReplies();

    // The party went up with the registration.
    ASSERT_TRUE(requestArenaPlayerInfo("Newcomer"));
    ASSERT_TRUE(waitFor([&] { return game()->arenaOpponent && game()->arenaOpponent->nickname == "Newcomer"; }));
    EXPECT_EQ(game()->arenaOpponent->units.size(), user->currentFormationEntries().size());
    EXPECT_EQ(game()->arenaOpponent->nation, "kr");
}

TEST_F(ArenaVisitTest, AnEmptyNicknameLeavesForTheWorldMap)
{
    LocaleGuard locale;
    ArenaScene* arena = openArenaAndSettle();
    EXPECT_EQ(user->nation, "") << "no locale gives no country";
    ASSERT_NE(arena->popup.get(), nullptr);
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    // The arena is gone right after the press; the world map is looked for a second later, when
    // the change of scene has had its time.
    EXPECT_EQ(game()->getArenaScene(), nullptr);
    seconds(1.0f);
    EXPECT_EQ(runningSceneName(), "World Map Scene");
}

TEST_F(ArenaVisitTest, MatchesFoughtAgainstThePlayerAreToldOnce)
{
    registerPlayer("Home");
    // Another player draws the uploaded party and beats it.
    Visitor visitor(local.server->port());
    rapidjson::Document created;
    created.Parse(visitor.post(ranking::request::accountCreate("Visitor")).c_str());
    ASSERT_TRUE(created.IsObject() && created.HasMember("account"));
    visitor.account = ranking::Account::parse(created["account"].GetString());
    ASSERT_TRUE(visitor.account);
    // The visitor fights with a copy of the local user's own party.
    visitor.post(ranking::request::myInfoModify(*visitor.account, user->buildRankData(), user->buildSaveData()));
    ASSERT_EQ(visitor.error(visitor.post(ranking::request::battleStart(*visitor.account))), "0");
    local.passMatchTime();
    // The result is told from the visitor's side, so Won here is a defeat for Home.
    ASSERT_EQ(visitor.error(visitor.post(ranking::request::battleEndModify(
                  *visitor.account, ranking::BattleResult::Won, "Home", 0, 0, 0))),
              "0");

    ArenaScene* arena = openArenaAndSettle();
    const std::string notice = popupText(arena);
    // rfind from position 0 tests for a prefix: one match, lost, gives 1 0 1, and the fourth
    // figure is left open.
    EXPECT_EQ(notice.rfind("Away 1 0 1 ", 0), 0u) << notice;
    EXPECT_EQ(labelText(arena->nicknameLabel), "Home");
    ASSERT_TRUE(pressPopupButton(arena, "popup.ok"));
    EXPECT_EQ(arena->popup.get(), nullptr);

    // Told once: the next visit shows no notice.
    arena = openArenaAndSettle();
    // A rank on the label shows that the standing has arrived, so the missing pop-up below is not
    // just a reply still to come.
    EXPECT_NE(labelText(arena->rankLabel), "Unranked");
    EXPECT_EQ(arena->popup.get(), nullptr);
}

TEST_F(ArenaVisitTest, ANewCommentIsCutShownSavedAndUploaded)
{
    registerPlayer("Writer");
    user->arenaComment = "Old words";
    ArenaScene* arena = openArenaAndSettle();
    EXPECT_EQ(labelText(arena->commentLabel), "Old words");
    arena->commentCallback(arena->commentButton);
    ASSERT_NE(arena->popup.get(), nullptr);
    ASSERT_NE(arena->popup.get()->editBox, nullptr);
    // Of 80 letters the first 70 are kept, in the user, on the label, in the save and on the
    // server.
    arena->popup.get()->editText = std::string(80, 'c');
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    EXPECT_EQ(arena->popup.get(), nullptr);
    const std::string cut(70, 'c');
    EXPECT_EQ(user->arenaComment, cut);
    EXPECT_EQ(labelText(arena->commentLabel), cut);
    EXPECT_EQ(savedSlot().arenaComment, cut);
    settleReplies();
    ASSERT_TRUE(requestArenaPlayerInfo("Writer"));
    ASSERT_TRUE(waitFor([&] { return game()->arenaOpponent && game()->arenaOpponent->nickname == "Writer"; }));
    EXPECT_EQ(game()->arenaOpponent->comment, cut);

    // Confirming an empty box keeps the comment.
    arena->commentCallback(arena->commentButton);
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    EXPECT_EQ(user->arenaComment, cut);
}

TEST_F(ArenaVisitTest, ARowOfTheBestListOpensThatPlayersDetails)
{
    registerPlayer("Viewer");
    std::string error;
    ASSERT_TRUE(ranking::server::seedOpponents(local.database, 5, 3, error)) << error;
    ArenaScene* arena = openArenaAndSettle();
    ASSERT_EQ(arena->rankView->bars.size(), game()->arenaBestList.size());
    // The five seeded players and the viewer make at least six.
    ASSERT_GE(game()->arenaBestList.size(), 6u);
    seconds(1.5f);
    // A copy, so the values compared below survive a change of the list.
    const ArenaRankEntry first = game()->arenaBestList[0];

    auto* row = dynamic_cast<ember::MenuItem*>(findNamed(arena->rankView, "arena.best.0"));
    ASSERT_NE(row, nullptr);
    row->activate();
    // The layer opens at once and fills later: hasPlayer() turns true when the reply is in.
    ASSERT_TRUE(arena->rankerInfoOpen);
    RankerInfoLayer* details = arena->rankerInfoLayer;
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(arena->rankView->dragLock && arena->rankView->scrollLock);
    ASSERT_TRUE(waitFor([&] { return details->hasPlayer(); }));
    EXPECT_EQ(labelText(details->nicknameLabel), first.nickname);
    EXPECT_EQ(labelText(details->rankLabel), std::to_string(first.ranking));
    EXPECT_EQ(labelText(details->pointLabel), std::to_string(first.point));
    EXPECT_EQ(details->units.size(), game()->arenaOpponent->units.size());

    // Another row does nothing while the details are shown.
    auto* second = dynamic_cast<ember::MenuItem*>(findNamed(arena->rankView, "arena.best.1"));
    second->activate();
    EXPECT_EQ(arena->rankerInfoLayer, details);
    seconds(0.75f);
    EXPECT_EQ(arena->backButton->getPosition(), ember::Vec2(460, 10));
    EXPECT_EQ(arena->friendlyButton->getPosition(), ember::Vec2(0, 10));
    EXPECT_EQ(arena->dimmer->getPosition(), ember::Vec2(0, 0));
}

TEST_F(ArenaVisitTest, AReplyAfterTheScreenHasGoneIsStoredAndCallsNothing)
{
    registerPlayer("Leaver");
    std::string error;
    ASSERT_TRUE(ranking::server::seedOpponents(local.database, 3, 3, error)) << error;
    ArenaScene* arena = openArenaAndSettle();
    ASSERT_FALSE(game()->arenaBestList.empty());
    const std::string nickname = game()->arenaBestList.back().nickname;
    arena->requestPlayerInfo(nickname);
    // Two requests are now open, one for a player and one for more ranks, and neither has been
    // answered when the scene goes.
    ASSERT_TRUE(requestMoreArenaRanks());
    // The screen goes before the replies are handed over (a paused director
    // runs no scheduler, yet changes scenes).
    director->pause();
    director->replaceScene(ember::Scene::create());
    frames(2);
    // The scheduler has to run again before the replies can be handed over, now without an arena
    // to receive them.
    director->resume();
    EXPECT_EQ(game()->getArenaScene(), nullptr);
    settleReplies();
    ASSERT_TRUE(game()->arenaOpponent);
    EXPECT_EQ(game()->arenaOpponent->nickname, nickname);
    EXPECT_FALSE(game()->arenaRankList.empty());
}

} // namespace
