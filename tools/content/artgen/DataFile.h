// The compact source files under content/: one record per line, words
// separated by blanks, a word starting with "#" starts a comment. Leading words are positional;
// words of the form key=value are attributes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace artgen {

struct Record
{
    std::vector<std::string> words;
    std::map<std::string, std::string> attributes;
    int line = 0;

    const std::string& word(size_t i) const;
    std::string get(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
    bool has(const std::string& key) const { return attributes.count(key) != 0; }
};

// Records of a file; false (with `error`) when it cannot be read.
bool readRecords(const std::string& path, std::vector<Record>* records, std::string* error);

// "a,b,c" -> {"a","b","c"}; empty text gives nothing.
std::vector<std::string> splitList(const std::string& text, char separator = ',');

// Expands "name%02d" with a range "first-last" ("09-16") into names.
std::vector<std::string> expandRange(const std::string& pattern, const std::string& range);

} // namespace artgen
