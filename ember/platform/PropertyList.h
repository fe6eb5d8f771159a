// Property lists, XML ("<plist>") and binary ("bplist00"), to and from Value.
//
// Reading: strings give STRING, true/false BOOLEAN, 4-byte reals FLOAT, other
// reals DOUBLE, integers INTEGER (cut to 32 bits), dictionaries MAP, arrays
// VECTOR; anything else (dates, byte blocks, UIDs, sets) gives NONE.
// Malformed input of either encoding fails cleanly, whatever the offsets,
// counts or cycles in it.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

class Value;

namespace PropertyList {

enum class Format
{
    XML,
    BINARY
};

// Parses `size` bytes, choosing the encoding from the "bplist00" signature.
// On failure returns false, leaves `root` NONE and sets `error` (when given)
// to a short reason.
bool parse(const void* bytes, std::size_t size, Value* root, std::string* error = nullptr);

// Serialises `root` into `out`. Fails for values that have no property-list
// form (NONE, maps keyed by integers) and for nesting deeper than parse takes.
bool serialize(const Value& root, Format format, std::string* out, std::string* error = nullptr);

} // namespace PropertyList
} // namespace ember
