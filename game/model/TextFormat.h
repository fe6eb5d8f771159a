// Filling the localised texts that are formats ("Sell Price: %d"). The
// formats come from the text table, a data file, so they are never handed
// to printf: only %d (whole numbers), %s (strings) and %% are filled, in
// order, and everything else stays as written. A missing argument leaves
// its conversion as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

using TextArgument = std::variant<std::int64_t, std::string>;

std::string formatText(const std::string& format, std::initializer_list<TextArgument> arguments);
