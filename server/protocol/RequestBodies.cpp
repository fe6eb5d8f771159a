/*
 * Turns each arena command into an ArenaRequest: the command, the tag and, except for
 * serverInfoGet, a flat JSON object whose values are all quoted strings, numbers included. The
 * builders chain calls on a temporary BodyWriter, where each typed inserter converts its value to
 * text and passes it to one shared append step. Text is appended at once, so the order of the
 * calls is the order of the members sent, and finish has to come last.
 */
#include "server/protocol/RequestBodies.h"

#include "server/protocol/Commands.h"
#include "server/protocol/PercentCoding.h"

namespace ranking {

namespace {

// Writes {"key":"value"<separator>...} by concatenation. Values only enter
// through the typed inserters, none of which can produce a quote, a
// backslash or a control character.
class BodyWriter
{
public:
    // Keeps a view, not a copy: the separator's characters must outlive the writer, as the two
    // constants below do.
    explicit BodyWriter(std::string_view separator) : separator_(separator) {}

    BodyWriter& number(std::string_view key, std::int32_t value)
    {
        return member(key, std::to_string(value));
    }
    BodyWriter& numbers(std::string_view key, const IntList& values)
    {
        return member(key, intsToString(values));
    }
    BodyWriter& nickname(std::string_view key, std::string_view text) { return member(key, urlEncode(text)); }
    BodyWriter& account(std::string_view key, const Account& value) { return member(key, value.text()); }
    // The member is still written, as "account":"" for example, not left out.
    BodyWriter& empty(std::string_view key) { return member(key, {}); }

    std::string finish()
    {
        body_ += '}';
        // A returned data member would be copied without the explicit move; after it the writer is
        // spent.
        return std::move(body_);
    }

private:
    BodyWriter& member(std::string_view key, std::string_view value)
    {
        // body_ starts as a lone brace, so a size above 1 means a member is already in and needs a
        // separator after it.
        if (body_.size() > 1) body_ += separator_;
        body_ += '"';
        // Keys go in unescaped, so they have to be plain literals.
        body_ += key;
        body_ += "\":\"";
        body_ += value;
        body_ += '"';
        return *this;
    }

    std::string_view separator_;
    std::string body_ = "{";
};

constexpr std::string_view kSpaced = ", ";
constexpr std::string_view kTight = ",";

ArenaRequest accountOnly(std::string_view command, std::string_view tag, const Account& account)
{
    // With a single member no separator is written, so kTight has no effect on these bodies.
    return {command, tag, BodyWriter(kTight).account("account", account).finish()};
}

} // namespace

namespace request {

ArenaRequest serverInfoGet()
{
    return {command::kServerInfoGet, tag::kServerInfoGet, {}};
}

ArenaRequest accountCreate(std::string_view nickname)
{
    // Gives {"create_type":"2", "account":"", "nickname":"..."}, with a blank after each comma.
    return {command::kAccountCreate, tag::kAccountCreate,
            BodyWriter(kSpaced)
                .number("create_type", 2)
                .empty("account")
                .nickname("nickname", nickname)
                .finish()};
}

ArenaRequest myInfoGet(const Account& account)
{
    return accountOnly(command::kMyInfoGet, tag::kMyInfoGet, account);
}

ArenaRequest myInfoModify(const Account& account, const IntList& rankData, const IntList& saveData)
{
    return {command::kMyInfoModify, tag::kMyInfoModify,
            BodyWriter(kSpaced)
                .account("account", account)
                .numbers("rank_data", rankData)
                .numbers("save_data", saveData)
                .finish()};
}

ArenaRequest myAwayInfoModify(const Account& account)
{
    return accountOnly(command::kMyAwayInfoModify, tag::kMyAwayInfoModify, account);
}

ArenaRequest rankListOfBest()
{
    // Shares its command with rankListFull, so only the tag separates the two. The body is
    // {"first_rank":"1","count":"20"}.
    return {command::kRankList, tag::kRankListOfBest,
            BodyWriter(kTight).number("first_rank", 1).number("count", kBestListCount).finish()};
}

ArenaRequest rankListFull(std::int32_t firstRank)
{
    // A page holds 25 rows, so the one after firstRank 1 starts at 26. The value is sent
    // unchecked; the rankList handler answers one below 1 with an error.
    return {command::kRankList, tag::kRankListFull,
            BodyWriter(kTight).number("first_rank", firstRank).number("count", kFullListPageSize).finish()};
}

ArenaRequest battleHistoryList(const Account& account)
{
    return {command::kBattleHistoryList, tag::kBattleHistoryList,
            BodyWriter(kTight)
                .account("account", account)
                .number("history_first", 1)
                .number("history_count", kHistoryCount)
                .finish()};
}

ArenaRequest playerInfoGet(std::string_view nickname)
{
    return {command::kPlayerInfoGet, tag::kPlayerInfoGet,
            BodyWriter(kTight).nickname("nickname", nickname).finish()};
}

ArenaRequest battleStart(const Account& account)
{
    return accountOnly(command::kBattleStart, tag::kBattleStart, account);
}

ArenaRequest battleEndModify(const Account& account, BattleResult result, std::string_view opponentNickname,
                             std::int32_t oldWin, std::int32_t oldDefeat, std::int32_t oldPoint)
{
    return {command::kBattleEndModify, tag::kBattleEndModify,
            BodyWriter(kTight)
                .account("account", account)
                .number("battle_result", static_cast<std::int32_t>(result))
                .nickname("opponent_nickname", opponentNickname)
                .number("old_win", oldWin)
                .number("old_defeat", oldDefeat)
                .number("old_point", oldPoint)
                .finish()};
}

} // namespace request

} // namespace ranking
