// Shared between the property-list encodings; not part of the public API.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

class Value;

namespace PropertyList {
namespace detail {

// Containers nested deeper than this are refused, both ways, so that hostile
// input cannot exhaust the stack and whatever is written can be read back.
inline constexpr int kMaxDepth = 64;

bool parseXml(const char* bytes, std::size_t size, Value* root, std::string* error);
bool parseBinary(const unsigned char* bytes, std::size_t size, Value* root, std::string* error);
bool writeXml(const Value& root, std::string* out, std::string* error);
bool writeBinary(const Value& root, std::string* out, std::string* error);

inline bool fail(std::string* error, const char* reason)
{
    if (error != nullptr && error->empty()) *error = reason;
    return false;
}

} // namespace detail
} // namespace PropertyList
} // namespace ember
