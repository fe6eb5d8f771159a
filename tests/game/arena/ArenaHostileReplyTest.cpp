// Replies no sound ranking server sends, from a scripted server: each one is
// dropped whole and the arena's stored state stays as it was; the screen
// hears only that what it asked for did not come (the match cannot start,
// the hub keeps what the device knows, a page could not be loaded).
// Each reply kind first shows, with its well-formed reply, that the state
// would change.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>
#include <vector>

#include "ArenaTestSupport.h"
#include "game/arena/ArenaSender.h"
#include "game/model/ArenaRecords.h"
#include "server/protocol/Commands.h"
#include "server/protocol/IntText.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/RequestBodies.h"

namespace {

using namespace arenatest;

// What a member holds, which decides the defects tried on it.
enum class Kind
{
    Text,
    // Integers travel as decimal text, such as "40". Besides the defects common to all members,
    // one value past the int32 range is tried.
    Integer,
    RankData,
    SaveData,
    Address,
    Account,
    RankRows,
    HistoryRows,
};

// One member of a reply and the way to spoil it. The name is used as a key on the parsed body, so
// it has to exist in validBody: RapidJSON's operator[] expects the member to be there.
struct Member
{
    const char* name;
    Kind kind;
};

// The validBody has to be accepted and change the state, or the test stops at this kind. The
// members are then spoiled one at a time.
struct ReplyKind
{
    ranking::ArenaRequest request;
    std::string validBody;
    std::vector<Member> members;
};

// One placed unit: count 1, class 2, column 1, row 2. Two texts follow, each as a length and its
// character codes with a closing 0: 3 72 105 0 is "Hi" and 3 107 114 0 is "kr".
constexpr const char* kRankData = "1 2 1 2 3 72 105 0 3 107 114 0";

// The well-formed unit. badSaveData changes one field of a fresh copy for a case, so a refusal can
// be put down to that field alone.
ranking::UnitBlock sampleUnit()
{
    ranking::UnitBlock unit;
    unit.classId = 2;
    unit.unitId = 10001;
    unit.level = 7;
    unit.column = 1;
    unit.row = 2;
    unit.growthTenths = {12, 0, 3, 0, 0, 1, 0};
    unit.classLevels[1] = 7;
    unit.skills = {2101};
    unit.equipment[2] = {.type = 3, .level = 1, .itemId = 30001, .weaponType = 1, .reqLevel = 5, .attack = 100};
    unit.conditions = {1101, 0, 0, 0, 0};
    unit.actions = {2001, 0, 0, 0, 0};
    unit.name = "Aldo";
    return unit;
}

// Encodes one unit, then overwrites the first number of the list, the unit count. With count 2 the
// text announces two units while the data of one follows.
std::string saveData(const ranking::UnitBlock& unit, std::int32_t count = 1)
{
    ranking::IntList list = ranking::encodeSaveData({unit});
    list[0] = count;
    return ranking::intsToString(list);
}

// Party texts that do not decode or do not stand on the board.
std::vector<std::pair<std::string, std::string>> badRankData()
{
    // The length is honest: 299 codes of 65 and a closing 0 make the 300 announced. That leaves
    // the size as the fault, not a count that disagrees with the list.
    std::string longComment = "0 300";
    for (int i = 0; i < 299; ++i) longComment += " 65";
    longComment += " 0 1 0";
    return {
        {"a count past the list", "5 2 1 2 1 0 1 0"},
        {"a comment past the limit", longComment},
        {"more placed units than the board holds", "13 2 1 2 1 0 1 0"},
        {"a class that is no player class", "1 26 1 2 1 0 1 0"},
        {"a column off the board", "1 2 3 0 1 0 1 0"},
        {"a row off the board", "1 2 0 4 1 0 1 0"},
        {"a number outside int32", "1 2 1 2 1 0 3 107 114 2147483648"},
    };
}

// Class 60 and row 7 are encoded just like good values, so the refusal has to come from a check of
// the value, not of the text's shape. The last case puts its oversized number behind a complete
// unit.
std::vector<std::pair<std::string, std::string>> badSaveData()
{
    ranking::UnitBlock badClass = sampleUnit();
    badClass.classId = 60;
    ranking::UnitBlock offBoard = sampleUnit();
    offBoard.row = 7;
    ranking::UnitBlock manySkills = sampleUnit();
    manySkills.skills.assign(ranking::PartyLimits::kMaxSkills + 1, 2101);
    std::string cut = saveData(sampleUnit());
    // Cutting at the last space takes away the last number whole, so what remains is still a
    // proper list of numbers, one entry short.
    cut.resize(cut.rfind(' '));
    return {
        {"two units announced, one sent", saveData(sampleUnit(), 2)},
        {"a unit cut short", cut},
        {"more skills than a unit has", saveData(manySkills)},
        {"a monster class", saveData(badClass)},
        {"a tile off the board", saveData(offBoard)},
        {"a number outside int32", saveData(sampleUnit()) + " 99999999999"},
    };
}

// All but the third end in a slash, so a check for the final slash alone would let them through.
// The faults are a scheme that is not a web one, the missing slash, no host, a user name, a query
// and a space.
const std::vector<std::string> kBadAddresses = {
    "ftp://127.0.0.1/arena/", "file:///etc/", "http://127.0.0.1:1/arena", "http:///arena/",
    "http://user@127.0.0.1/", "http://127.0.0.1/?q=/", "http://127.0.0.1/a b/", "javascript:alert(1)//",
};

// Empty, 65 characters long, or holding a space, a quote, backslashes, a slash or bytes outside
// ASCII. The last one carries a comma, quotes and a colon, the marks JSON itself is built from.
const std::vector<std::string> kBadAccounts = {
    "", std::string(65, 'a'), "a b", "a\"b", "a\\\\b", "a/b", "caf\xc3\xa9", "a,\"x\":\"y",
};

using Document = rapidjson::Document;

// The writer escapes quotes and backslashes, so a bad account reaches the client's parser as
// listed above. The result is a copy, because the buffer ends with this call.
std::string write(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

struct Defect
{
    std::string name;
    ScriptedServer::Reply reply;
};

class ArenaHostileReplyTest : public ArenaTest
{
protected:
    void SetUp() override
    {
        ArenaTest::SetUp();
        // The path has to match the "/arena/" in exchange, which adds the command to it to script
        // the reply.
        base = server.url("/arena/");
    }

    // The state every case starts from: registered, with a row in each list,
    // a player record and a standing, all unlike what the replies carry.
    void prepare()
    {
        // Set again before every exchange, since an accepted reply may have changed any of it.
        // "acct-1" is also the account replyKinds puts in its requests.
        user->arenaAccountId = "acct-1";
        user->nickname = "Me";
        // Nine different values, so one overwritten or swapped field shows. Wins 2, defeats 3 and
        // points 4 are also the figures given to battleEndModify, whose reply has 3 wins and 4 +
        // 26 = 30 points.
        user->arenaStanding = {.serverTime = 1, .wins = 2, .defeats = 3, .points = 4, .pointsBeforeLastBattle = 5,
                               .gainedPoints = 6, .ranking = 7, .rankTotal = 8, .awayBattleCount = 9};
        // The well-formed server info reply names /moved/ instead, so the base is put back each
        // time.
        gameData->arenaServerAddress = base;
        ArenaRankEntry marker;
        marker.nickname = "marker";
        marker.nation = kNoNation;
        // A marker in each list shows both kinds of damage: a list that was emptied and a list
        // that took rows from a bad reply.
        gameData->arenaBestList = {marker};
        gameData->arenaRankList = {marker};
        gameData->arenaHistoryList = {marker};
        gameData->arenaRankPagePending = true;
        gameData->arenaOpponent = std::make_shared<ArenaPlayerInfo>();
        gameData->arenaOpponent->nickname = "marker";
        gameData->arenaMatchMode = kArenaFriendlyMatch;
        // Cleared last, because the state text includes the screen's calls and should hold those
        // of one exchange alone.
        screen.calls.clear();
    }

    // Sends the request with this reply scripted and waits for its handling;
    // the state afterwards.
    std::string exchange(const ranking::ArenaRequest& request, const ScriptedServer::Reply& reply)
    {
        prepare();
        // Scripted before the request is sent, so that the reply is in place when the server is
        // asked.
        server.script("/arena/" + std::string(request.command), reply);
        EXPECT_TRUE(sendArenaRequest(base, request));
        settle();
        // And the requests its handling sent (a base address sends the
        // visit's next ones).
        settle();
        return arenaState();
    }

    std::vector<ReplyKind> replyKinds();
    std::vector<Defect> defectsOf(const ReplyKind& kind);

    ScriptedServer server;
    std::string base;
};

// Built at run time because the server info reply needs the address of this test's own server.
std::vector<ReplyKind> ArenaHostileReplyTest::replyKinds()
{
    const auto account = *ranking::Account::parse("acct-1");
    // Six elements, with the place at index 0 and the party at index 5. defectsOf relies on this
    // order.
    const std::string rankRow = R"(["3","Neo","2","1","40",")" + std::string(kRankData) + R"("])";
    // Seven elements, with the place at index 5 and the party at index 6.
    const std::string historyRow = R"(["Neo","01-02 03:04","1","1","20","5",")" + std::string(kRankData) + R"("])";
    // Without braces, because the player info and battle start replies both put it after their own
    // error member.
    const std::string player = R"("nickname":"Neo","ranking":"5","win":"1","defeat":"2","point":"30","rank_data":")"
                             + std::string(kRankData) + R"(","save_data":")" + saveData(sampleUnit()) + "\"";
    const std::vector<Member> playerMembers = {
        {"error", Kind::Text},      {"nickname", Kind::Text},     {"ranking", Kind::Integer},
        {"win", Kind::Integer},     {"defeat", Kind::Integer},    {"point", Kind::Integer},
        {"rank_data", Kind::RankData}, {"save_data", Kind::SaveData},
    };
    // The list replies carry two rows, because defectsOf spoils the row at index 1 and needs a
    // good one before it.
    return {
        {ranking::request::serverInfoGet(),
         R"({"error":"0","server_status":"0","server_addr":")" + server.url("/moved/") + "\"}",
         {{"error", Kind::Text}, {"server_status", Kind::Text}, {"server_addr", Kind::Address}}},
        {ranking::request::accountCreate("Neo"), R"({"error":"0","account":"Abc_123-x","nickname":"Neo"})",
         {{"error", Kind::Text}, {"account", Kind::Account}, {"nickname", Kind::Text}}},
        {ranking::request::myInfoGet(account),
         R"({"error":"0","current_server_time":"100","nickname":"Neo","win":"10","defeat":"11","point":"12",)"
         R"("ranking":"13","rank_total":"14","away_battle_count":"15","away_win":"16","away_defeat":"17",)"
         R"("away_gain_point":"18","is_ban":"0"})",
         {{"error", Kind::Text}, {"current_server_time", Kind::Integer}, {"nickname", Kind::Text},
          {"win", Kind::Integer}, {"defeat", Kind::Integer}, {"point", Kind::Integer}, {"ranking", Kind::Integer},
          {"rank_total", Kind::Integer}, {"away_battle_count", Kind::Integer}, {"away_win", Kind::Integer},
          {"away_defeat", Kind::Integer}, {"away_gain_point", Kind::Integer}, {"is_ban", Kind::Integer}}},
        {ranking::request::rankListOfBest(), R"({"error":"0","rank_list":[)" + rankRow + "," + rankRow + "]}",
         {{"error", Kind::Text}, {"rank_list", Kind::RankRows}}},
        {ranking::request::rankListFull(1), R"({"error":"0","rank_list":[)" + rankRow + "," + rankRow + "]}",
         {{"error", Kind::Text}, {"rank_list", Kind::RankRows}}},
        {ranking::request::battleHistoryList(account),
         R"({"error":"0","history_list":[)" + historyRow + "," + historyRow + "]}",
         {{"error", Kind::Text}, {"history_list", Kind::HistoryRows}}},
        {ranking::request::playerInfoGet("Neo"), R"({"error":"0",)" + player + "}", playerMembers},
        {ranking::request::battleStart(account), R"({"error":"0",)" + player + "}", playerMembers},
        {ranking::request::battleEndModify(account, ranking::BattleResult::Won, "Neo", 2, 3, 4),
         R"({"error":"0","win":"3","defeat":"3","point":"30","gain_point":"26"})",
         {{"error", Kind::Text}, {"win", Kind::Integer}, {"defeat", Kind::Integer}, {"point", Kind::Integer},
          {"gain_point", Kind::Integer}}},
    };
}

// Gives the defects of single members first, then those of the reply as a whole: its status, a
// redirect, its body. A new member in replyKinds gets its defects from its Kind without more code
// here.
std::vector<Defect> ArenaHostileReplyTest::defectsOf(const ReplyKind& kind)
{
    std::vector<Defect> defects;
    // The well-formed reply changed by `change`, served with status 200.
    auto add = [&](const std::string& name, const std::function<void(Document&)>& change) {
        // Parsed afresh for each defect, so that changes do not add up. The change runs at once,
        // which is why the lambdas below may capture loop variables by reference.
        Document reply;
        reply.Parse(kind.validBody.c_str());
        change(reply);
        defects.push_back({name, {200, write(reply), ""}});
    };
    auto text = [](Document& reply, rapidjson::Value& value, const std::string& text) {
        // With the allocator given, RapidJSON copies the characters into the document, which then
        // no longer depends on the caller's string.
        value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), reply.GetAllocator());
    };

    for (const Member& member : kind.members) {
        const std::string name = member.name;
        add("no " + name, [&](Document& reply) { reply.RemoveMember(member.name); });
        // Even integers are sent as text, so a bare 7 is the wrong type for every member, the
        // lists included.
        add(name + " as a number", [&](Document& reply) { reply[member.name].SetInt(7); });
        switch (member.kind) {
        case Kind::Text:
            break;
        case Kind::Integer:
            // One more than 2147483647, the largest int32; cut to 32 bits it would turn negative.
            add(name + " outside int32", [&](Document& reply) { text(reply, reply[member.name], "2147483648"); });
            break;
        case Kind::RankData:
            for (const auto& [why, bad] : badRankData()) {
                add(name + " with " + why, [&](Document& reply) { text(reply, reply[member.name], bad); });
            }
            break;
        case Kind::SaveData:
            for (const auto& [why, bad] : badSaveData()) {
                add(name + " with " + why, [&](Document& reply) { text(reply, reply[member.name], bad); });
            }
            break;
        case Kind::Address:
            for (const std::string& bad : kBadAddresses) {
                add(name + " " + bad, [&](Document& reply) { text(reply, reply[member.name], bad); });
            }
            break;
        case Kind::Account:
            for (const std::string& bad : kBadAccounts) {
                add(name + " [" + bad + "]", [&](Document& reply) { text(reply, reply[member.name], bad); });
            }
            break;
        case Kind::RankRows:
        case Kind::HistoryRows: {
            // The second row is the bad one: the first must not stay either.
            const bool rank = member.kind == Kind::RankRows;
            // The party is the last element, so this index also ends the loop below, and it is the
            // party that PopBack takes away.
            const unsigned partyAt = rank ? 5 : 6;
            auto row = [&](Document& reply) -> rapidjson::Value& { return reply[member.name][1]; };
            add(name + " as text", [&](Document& reply) { text(reply, reply[member.name], "[]"); });
            add(name + " row as text", [&](Document& reply) { text(reply, row(reply), "x"); });
            add(name + " short row", [&](Document& reply) { row(reply).PopBack(); });
            for (unsigned element = 0; element <= partyAt; ++element) {
                if (!rank && (element == 3 || element == 4)) continue; // not read
                add(name + " element " + std::to_string(element) + " as a number",
                    [&](Document& reply) { row(reply)[element].SetInt(1); });
            }
            const unsigned placeAt = rank ? 0 : 5;
            // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and look like a
            // proper number, so this case needs a range check on the full value.
            add(name + " place outside int32",
                [&](Document& reply) { text(reply, row(reply)[placeAt], "4294967296"); });
            for (const auto& [why, bad] : badRankData()) {
                add(name + " party with " + why, [&](Document& reply) { text(reply, row(reply)[partyAt], bad); });
            }
            break;
        }
        }
    }

    const ScriptedServer::Reply valid{200, kind.validBody, ""};
    // The body is the well-formed one, so the status alone has to cause the drop.
    defects.push_back({"status 503", {503, kind.validBody, ""}});
    defects.push_back({"status 404", {404, kind.validBody, ""}});
    defects.push_back({"redirect to file", {302, "", "file:///etc/passwd"}});
    defects.push_back({"redirect to ftp", {307, "", "ftp://127.0.0.1/arena/"}});
    defects.push_back({"empty body", {200, "", ""}});
    // Half of the object, so its closing brace is gone.
    defects.push_back({"invalid JSON", {200, kind.validBody.substr(0, kind.validBody.size() / 2), ""}});
    defects.push_back({"a JSON array", {200, "[" + kind.validBody + "]", ""}});
    defects.push_back({"text after the object", {200, kind.validBody + " {}", ""}});
    std::string huge = kind.validBody;
    // Inserted before the final brace, so the body stays valid JSON with one more member. The
    // padding alone is as long as the limit, which puts the whole body over it for every kind.
    huge.insert(huge.size() - 1, R"(,"padding":")" + std::string(kMaxArenaReplyBytes, 'x') + "\"");
    defects.push_back({"a body over 1 MiB", {200, huge, ""}});
    return defects;
}

// What the arena screen hears of a request whose reply was dropped. (No
// battle screen is registered here to hear of the match's end.)
std::string unanswered(std::string_view tag)
{
    namespace tag_ = ranking::tag;
    // The names start with a space because the text is appended to the state as prepare leaves it,
    // with no calls yet. They stand in the order the screen hears them.
    if (tag == tag_::kServerInfoGet) return " showIdentity drawArenaEnterCount showServerUnanswered";
    if (tag == tag_::kAccountCreate) return " onAccountCreateFailed";
    if (tag == tag_::kMyInfoGet || tag == tag_::kRankListOfBest) return " showServerUnanswered";
    if (tag == tag_::kRankListFull) return " showRankPageUnanswered";
    if (tag == tag_::kBattleHistoryList) return " showHistoryUnanswered";
    if (tag == tag_::kPlayerInfoGet) return " showPlayerInfoUnanswered";
    if (tag == tag_::kBattleStart) return " onBattleStartFailed";
    return "";
}

// For each kind the well-formed reply goes first, then each defect from the same starting state.
// The comparison is on the whole state text, so a half-applied reply shows as well as a missing or
// extra call to the screen.
TEST_F(ArenaHostileReplyTest, EveryDefectDropsTheWholeReply)
{
    for (const ReplyKind& kind : replyKinds()) {
        const std::string command(kind.request.command);
        prepare();
        const std::string untouched = arenaState();
        // Without this control, a request that was ignored for some other reason, such as a wrong
        // script path, would pass every defect below. A failure here ends the whole test.
        ASSERT_NE(exchange(kind.request, {200, kind.validBody, ""}), untouched)
            << command << ": the well-formed reply should change the state";
        // Nothing of a bad reply stays; the screen that asked hears that
        // no answer came.
        const std::string dropped = untouched + unanswered(kind.request.tag);
        for (const Defect& defect : defectsOf(kind)) {
            // exchange prepares the state again, so a failing defect does not disturb the next
            // one, and EXPECT lets the loop report them all.
            EXPECT_EQ(exchange(kind.request, defect.reply), dropped) << command << ": " << defect.name;

        }
    }
}

} // namespace
