// Fills the "%d" and "%s" places of a text from the localised table with
// values, in order. The table is a data file, so its texts are never handed
// to printf: a place takes the next value only when it is of its kind (a
// number for "%d", a text for "%s"); a place without one, and any other
// conversion, stays as written, so nothing reads past the values given.
// "%%" is one "%".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <variant>

using TextValue = std::variant<std::int64_t, std::string>;

std::string formatText(const std::string& format, std::span<const TextValue> values);
std::string formatText(const std::string& format, std::initializer_list<TextValue> values);
