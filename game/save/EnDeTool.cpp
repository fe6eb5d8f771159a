/*
 * Turns plain save bytes into AES-256 blocks and back. The public calls check the input, copy it
 * into a buffer of their own and run crypt over that copy; the caller's vector is replaced only
 * once the cipher has succeeded. Both directions use the key set beforehand, so it must be the
 * same for writing and reading.
 */
#include "game/save/EnDeTool.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "ember/base/Log.h"

void EnDeTool::setKey(const char* keyString)
{
    if (keyString) setKey(std::string_view(keyString));
}

void EnDeTool::setKey(std::string_view keyString)
{
    // Cleared first, so that a short key set after a longer one keeps none of the old bytes.
    _key.fill(0);
    std::memcpy(_key.data(), keyString.data(), std::min(keyString.size(), kKeyStringBytes));
}

std::int32_t EnDeTool::encrypt(const std::uint8_t* input, std::int32_t length, std::vector<std::uint8_t>& out) const
{
    if (!input || length <= 0) return -1;
    const std::size_t size = static_cast<std::size_t>(length);
    // Rounds up to whole blocks: 20 bytes become 35 / 16 * 16 = 32, while 32 stay 32.
    const std::size_t padded = std::max(kBlockBytes, (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
    if (padded > static_cast<std::size_t>(INT32_MAX)) return -1;
    std::vector<std::uint8_t> bytes(padded, 0);
    std::memcpy(bytes.data(), input, size);
    if (!crypt(bytes, padded, true)) return -1;
    out = std::move(bytes);
    return static_cast<std::int32_t>(padded);
}

std::int32_t EnDeTool::decrypt(const std::uint8_t* input, std::int32_t length, std::vector<std::uint8_t>& out) const
{
    if (!input || length < static_cast<std::int32_t>(kBlockBytes)) return -1;
    std::vector<std::uint8_t> bytes(input, input + length);
    // Rounds down: of 40 bytes 32 are decrypted, and the last 8 pass through as they are.
    const std::size_t whole = bytes.size() / kBlockBytes * kBlockBytes;
    if (!crypt(bytes, whole, false)) return -1;
    out = std::move(bytes);
    return length;
}

bool EnDeTool::crypt(std::vector<std::uint8_t>& bytes, std::size_t blockBytes, bool encrypting) const
{
    // Electronic codebook without padding: every block on its own, and the
    // caller has already made whole blocks.
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 &EVP_CIPHER_CTX_free);
    int written = 0;
    int finalBytes = 0;
    // Padding has to be off, or libcrypto would add a block when encrypting and expect one to
    // strip when decrypting. The final check makes sure every byte handed in also came out.
    const bool ok = context && EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, _key.data(), nullptr,
                                                 encrypting ? 1 : 0) == 1
                    && EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1
                    && EVP_CipherUpdate(context.get(), bytes.data(), &written, bytes.data(),
                                        static_cast<int>(blockBytes)) == 1
                    && EVP_CipherFinal_ex(context.get(), bytes.data() + written, &finalBytes) == 1
                    && static_cast<std::size_t>(written + finalBytes) == blockBytes;
    if (!ok) ember::log("save cipher: AES-256 is not available from libcrypto");
    return ok;
}
