#include "server/service/AccountKeys.h"

#include <array>

#include <openssl/rand.h>
#include <openssl/sha.h>

namespace ranking::server {

std::optional<std::string> newAccountKey()
{
    std::array<unsigned char, 16> bits {};
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) return std::nullopt;
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bits) {
        key += kHexDigits[byte >> 4];
        key += kHexDigits[byte & 0xF];
    }
    return key;
}

AccountHash hashAccount(const Account& account)
{
    // The keys carry 128 random bits, so a plain hash resists guessing as
    // well as a salted slow one would, and it can be looked up by index.
    AccountHash hash(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(account.text().data()), account.text().size(), hash.data());
    return hash;
}

} // namespace ranking::server
