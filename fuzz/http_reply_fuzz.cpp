// Feeds arbitrary bytes, line by line, to the reader of HTTP reply heads:
// whatever it accepts must come out as a header text of clean lines (no
// control characters, field names that are tokens), and nothing may crash
// or grow past the head size limit.
#include <cstddef>
#include <string>
#include <string_view>

#include "ember/network/HttpReplyHeader.h"
#include "ember/network/HttpText.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember::network;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    HttpReplyHeader header;
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const size_t length = end == std::string_view::npos ? input.size() : end + 1;
        header.addLine(input.substr(0, length));
        input.remove_prefix(length);
    }
    if (header.isMalformed()) return 0;

    const int64_t code = header.getStatusCode();
    if (code != 0 && (code < 100 || code > 599)) __builtin_trap();
    size_t fieldBytes = 0;
    for (const auto& [name, value] : header.getFields()) {
        if (!http::isToken(name) || !http::isFieldValue(value)) __builtin_trap();
        fieldBytes += name.size() + value.size();
    }
    if (fieldBytes > HttpReplyHeader::kMaxHeadSize) __builtin_trap();
    for (char c : header.headerText()) {
        if (c != '\n' && c != '\t' && http::isControlChar(c)) __builtin_trap();
    }
    return 0;
}
