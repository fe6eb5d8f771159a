#include "server/service/Nicknames.h"

#include <algorithm>

#include "server/protocol/Utf8Text.h"

namespace ranking::server {

bool isAcceptableNickname(std::string_view nickname)
{
    const bool hasControl = std::any_of(nickname.begin(), nickname.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return !nickname.empty() && !hasControl && isValidUtf8(nickname) && cutNickname(nickname) == nickname;
}

} // namespace ranking::server
