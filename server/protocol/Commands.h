// The server's commands, the tags the arena sends them under and the error
// codes of the replies.
#pragma once

#include <array>
#include <string_view>

namespace ranking {

namespace command {
inline constexpr std::string_view kServerInfoGet = "server_info_get";
inline constexpr std::string_view kAccountCreate = "account_create";
inline constexpr std::string_view kMyInfoGet = "my_info_get";
inline constexpr std::string_view kMyInfoModify = "my_info_modify";
inline constexpr std::string_view kMyAwayInfoModify = "my_away_info_modify";
inline constexpr std::string_view kRankList = "rank_list";
inline constexpr std::string_view kBattleHistoryList = "battle_history_list";
inline constexpr std::string_view kPlayerInfoGet = "player_info_get";
inline constexpr std::string_view kBattleStart = "battle_start";
inline constexpr std::string_view kBattleEndModify = "battle_end_modify";

inline constexpr std::array kAll
    = {kServerInfoGet, kAccountCreate,     kMyInfoGet,     kMyInfoModify, kMyAwayInfoModify,
       kRankList,      kBattleHistoryList, kPlayerInfoGet, kBattleStart,  kBattleEndModify};
} // namespace command

// Replies are told apart by the tag of their request: the command name with
// "_tag", except for the two kinds of rank list.
namespace tag {
inline constexpr std::string_view kServerInfoGet = "server_info_get_tag";
inline constexpr std::string_view kAccountCreate = "account_create_tag";
inline constexpr std::string_view kMyInfoGet = "my_info_get_tag";
inline constexpr std::string_view kMyInfoModify = "my_info_modify_tag";
inline constexpr std::string_view kMyAwayInfoModify = "my_away_info_modify_tag";
inline constexpr std::string_view kRankListOfBest = "rank_list_of_best_tag";
inline constexpr std::string_view kRankListFull = "rank_list_full_tag";
inline constexpr std::string_view kBattleHistoryList = "battle_history_list_tag";
inline constexpr std::string_view kPlayerInfoGet = "player_info_get_tag";
inline constexpr std::string_view kBattleStart = "battle_start_tag";
inline constexpr std::string_view kBattleEndModify = "battle_end_modify_tag";
} // namespace tag

// The "error" member of a reply.
namespace error {
inline constexpr std::string_view kOk = "0";
inline constexpr std::string_view kFailed = "1"; // a malformed request, or nothing to act on
inline constexpr std::string_view kNoAccount = "2"; // the account does not exist
inline constexpr std::string_view kBanned = "3"; // the account is banned
inline constexpr std::string_view kNicknameRefused = "100";
inline constexpr std::string_view kNoOpponent = "101"; // the match cannot start
inline constexpr std::string_view kNoOpenMatch = "102"; // no match of this player is waiting for its end
} // namespace error

inline constexpr std::string_view kServerClosed = "1";

} // namespace ranking
