// Fills the numbers and names into a localised text ("Sell for %d gold?").
// The texts come from a data file, so they are never used as printf
// formats: each %d or %s takes the next value in order, "%%" gives a
// percent sign, and anything else (a conversion with no value left, or of
// another kind) stays as written.
#pragma once

#include <initializer_list>
#include <string>

std::string fillText(const std::string& pattern, std::initializer_list<std::string> values);
// The common case: whole numbers only.
std::string fillText(const std::string& pattern, std::initializer_list<long long> numbers);
