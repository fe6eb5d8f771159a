// Feeds arbitrary bytes to the cookie-file reader: it must either refuse the
// text as damaged or give cookies that write out and read back unchanged.
#include <cstddef>
#include <string_view>

#include "ember/network/HttpCookieJar.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using ember::network::HttpCookieJar;

    constexpr int64_t kNow = 1'700'000'000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto cookies = HttpCookieJar::parseFile(text, kNow);
    if (!cookies) return 0;

    const auto again = HttpCookieJar::parseFile(HttpCookieJar::formatFile(*cookies), kNow);
    if (!again || *again != *cookies) __builtin_trap();
    return 0;
}
