// Writing XML property lists: the sprite-sheet and particle files the
// engine reads.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace artgen {

struct PlistValue;
using PlistDict = std::vector<std::pair<std::string, PlistValue>>;

struct PlistValue
{
    std::variant<std::string, long long, double, bool, PlistDict> value;

    PlistValue(const char* text) : value(std::string(text)) {}
    PlistValue(std::string text) : value(std::move(text)) {}
    PlistValue(int number) : value(static_cast<long long>(number)) {}
    PlistValue(double number) : value(number) {}
    PlistValue(bool flag) : value(flag) {}
    PlistValue(PlistDict dict) : value(std::move(dict)) {}
};

std::string plistText(const PlistDict& root);
// Written through a temporary file and renamed, so a reader never sees half
// a file.
bool writeTextFile(const std::string& path, const std::string& text);

} // namespace artgen
