// Feeds arbitrary bytes to the readers of the ranking server's replies, as
// a hostile server would send them: every reader must take a reply whole or
// refuse it, without crashing, overreading or exhausting the stack.
#include <cstddef>
#include <string_view>

#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ranking;
    rapidjson::Document reply;
    if (!parseJsonObject(std::string_view(reinterpret_cast<const char*>(data), size), reply)) return 0;

    readError(reply);
    if (const auto info = parseServerInfo(reply)) {
        if (!info->closed && !isValidBaseAddress(info->baseAddress)) __builtin_trap();
    }
    parseAccountCreated(reply);
    parseMyInfo(reply);
    parseRankList(reply);
    parseHistoryList(reply);
    if (const auto player = parsePlayerInfo(reply)) {
        if (!fitsBoard(player->rankData) || !fitsBoard(player->units)) __builtin_trap();
    }
    parseBattleEnd(reply);
    return 0;
}
