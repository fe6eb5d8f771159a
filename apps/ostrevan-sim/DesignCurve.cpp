/*
 * Parses a Markdown table into rows keyed by region number and answers level queries from them.
 * load has to succeed first: it checks that regions 1 to kRegionCount are there, whereas a query
 * for an absent row falls back to a null pointer or to level 1.
 */
#include "DesignCurve.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "game/model/Stages.h"

bool DesignCurve::load(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the design table " + path;
        return false;
    }
    // | region | enemy levels | expected party level | gold per stage |
    static const std::regex rowPattern(R"(^\|\s*(\d+)\s*\|\s*(\d+)-(\d+)\s*\|\s*(\d+)-(\d+)\s*\|)");
    static const std::regex triesPattern(R"(in at most (\d+) battles)");
    // Old values are dropped once the file is open, so a second load does not mix two tables. When
    // a region appears twice, the later row wins.
    _rows.clear();
    _mostTries = 0;
    std::string text;
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
        text += line + " ";
        if (!std::regex_search(line, match, rowPattern)) continue;
        DesignRow row;
        row.region = std::stoi(match[1]);
        row.enemyLow = std::stoi(match[2]);
        row.enemyHigh = std::stoi(match[3]);
        row.partyLow = std::stoi(match[4]);
        row.partyHigh = std::stoi(match[5]);
        _rows[row.region] = row;
    }
    // The sentence may wrap over lines.
    if (std::regex_search(text, match, triesPattern)) _mostTries = std::stoi(match[1]);
    for (int region = 1; region <= kRegionCount; ++region) {
        if (!_rows.count(region)) {
            error = path + ": no row for region " + std::to_string(region);
            return false;
        }
    }
    return true;
}

const DesignRow* DesignCurve::row(int region) const
{
    const auto found = _rows.find(region);
    return found == _rows.end() ? nullptr : &found->second;
}

std::int32_t DesignCurve::expectedLevel(int region, int stage) const
{
    const DesignRow* r = row(region);
    if (!r) return 1;
    const int stages = getRegionStageCount(region);
    if (stages <= 1) return r->partyLow;
    // Stages count from 1, so the first has share 0 and the last 1. With bounds 10 and 15 and five
    // stages, stage 3 gives 12.5, which rounds to 13.
    const double share = static_cast<double>(stage - 1) / (stages - 1);
    return static_cast<std::int32_t>(std::lround(r->partyLow + (r->partyHigh - r->partyLow) * share));
}
