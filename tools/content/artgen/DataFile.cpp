/*
 * Reads line-based text records and offers lookups that fall back instead of failing.
 * readRecords() turns each line with content into a Record, which callers then query by position
 * or by key. splitList() and expandRange() work on plain strings and share no state with it.
 */
#include "DataFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace artgen {

const std::string& Record::word(size_t i) const
{
    // Static, so the returned reference stays valid after the call when the index is past the end.
    static const std::string empty;
    return i < words.size() ? words[i] : empty;
}

std::string Record::get(const std::string& key, const std::string& fallback) const
{
    const auto found = attributes.find(key);
    return found == attributes.end() ? fallback : found->second;
}

double Record::number(const std::string& key, double fallback) const
{
    const auto found = attributes.find(key);
    // The fallback covers only a missing key; a value that does not start with a number reads as
    // 0.
    return found == attributes.end() ? fallback : std::strtod(found->second.c_str(), nullptr);
}

bool readRecords(const std::string& path, std::vector<Record>* records, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // "#" opens a comment at the start of a word; "key=#rrggbb" is a colour.
        for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
            // In "grid a colour=#ff0000 # note" the first hash follows "=" and stays, while the
            // second follows a blank and cuts the line there.
            if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
                line.erase(hash);
                break;
            }
        }
        std::istringstream words(line);
        Record record;
        // Blank and comment lines are counted too, so this matches the line number an editor
        // shows.
        record.line = number;
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            // Splits at the first "=", so a value may contain more of them. A word starting with
            // "=" stays positional, and a repeated key keeps its last value.
            if (equals != std::string::npos && equals > 0)
                record.attributes[word.substr(0, equals)] = word.substr(equals + 1);
            else
                record.words.push_back(word);
        }
        if (!record.words.empty() || !record.attributes.empty()) records->push_back(std::move(record));
    }
    return true;
}

std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept: "a,,b" gives three parts and "a," gives "a" and "".
    while (start <= text.size() && !text.empty()) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> expandRange(const std::string& pattern, const std::string& range)
{
    std::vector<std::string> names;
    const size_t dash = range.find('-');
    const int first = std::atoi(range.c_str());
    // Without a dash the range is a single number. A last number below the first gives no names.
    const int last = dash == std::string::npos ? first : std::atoi(range.c_str() + dash + 1);
    for (int i = first; i <= last; ++i) {
        char buffer[256];
        // The pattern needs exactly one int conversion. It also restores the padding atoi drops:
        // "name%02d" with "09-16" starts at "name09".
        std::snprintf(buffer, sizeof buffer, pattern.c_str(), i);
        names.emplace_back(buffer);
    }
    return names;
}

} // namespace artgen
