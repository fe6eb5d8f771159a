// Feeds arbitrary text to the party codec and the typed-text helpers: counts
// that run past the list, numbers beyond int32 and broken UTF-8 must be
// refused without reading out of bounds; whatever decodes must encode and
// decode again to the same party.
#include <cstddef>
#include <string>
#include <string_view>

#include "server/protocol/PartyCodec.h"
#include "server/protocol/PercentCoding.h"
#include "server/protocol/Utf8Text.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ranking;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto rankData = decodeRankDataText(text)) {
        RankData again;
        if (!decodeRankData(encodeRankData(*rankData), again) || !(again == *rankData)) __builtin_trap();
        fitsBoard(*rankData);
    }
    if (const auto units = decodeSaveDataText(text)) {
        std::vector<UnitBlock> again;
        if (!decodeSaveData(encodeSaveData(*units), again) || again != *units) __builtin_trap();
        fitsBoard(*units);
    }

    std::string decoded;
    if (!urlDecode(urlEncode(text), decoded) || decoded != text) __builtin_trap();
    urlDecode(text, decoded);

    // A cut is well-formed and a prefix of the text.
    const std::string cut = cutNickname(text);
    if (!isValidUtf8(cut) || text.substr(0, cut.size()) != cut) __builtin_trap();
    if (isValidUtf8(text) && cutNickname(cut) != cut) __builtin_trap();
    return 0;
}
