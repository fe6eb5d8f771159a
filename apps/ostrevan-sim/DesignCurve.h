// The design table of the content pack (content/data/DESIGN.md) as numbers:
// per region the enemy levels and the expected party level, how many
// battles one stage may hold a player up, and from them the party level a
// player is expected to have at each stage.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct DesignRow
{
    int region = 0;
    std::int32_t enemyLow = 0;
    std::int32_t enemyHigh = 0;
    std::int32_t partyLow = 0;
    std::int32_t partyHigh = 0;
};

class DesignCurve
{
public:
    // Reads the table's rows; false (and `error` says why) when the file
    // cannot be read or holds no row for a region 1 to 15.
    bool load(const std::string& path, std::string& error);

    const DesignRow* row(int region) const;
    // Battles a player following the simple policy may need on one stage
    // ("... in at most N battles" on the page; 0 when it says nothing).
    int mostTries() const { return _mostTries; }
    // The expected party level at a stage: from the region's low bound at
    // its first stage to its high bound at its last, evenly by stage.
    std::int32_t expectedLevel(int region, int stage) const;

private:
    std::map<int, DesignRow> _rows;
    int _mostTries = 0;
};
