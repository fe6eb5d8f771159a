/*
 * Presents the rows of a sweep as a text table, CSV or an SVG plot, and tests them against the
 * design curve's limits. The CSV writer and reader form a pair: sweep workers write rows with one
 * and the parent process restores them with the other, so both must agree on column order and
 * number formats. The plot places stages by their campaign index and draws win rate and expected
 * level on separate vertical scales. The checks return one message per failing row, so an empty
 * list means the limits hold.
 */
#include "SweepReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "game/model/CampaignTables.h"
#include "game/model/Stages.h"

namespace {

// The order here is repeated in writeSweepCsv's format string and in the cell indices of
// readSweepCsv. A column added or moved must change in all three, along with the reader's count of
// 20.
const char* const kCsvHeader
    = "region,stage,level,levels_below,rank,capacity,party,seeds,wins,win_rate,waves_cleared,stage_waves,"
      "game_seconds,gold,rank_points,losses,party_size,cut_short,digest,first_battle_wins";

std::string stageName(const StageSummary& row)
{
    return std::to_string(row.region) + "-" + std::to_string(row.stage);
}

// A region's last stage asks for the level the table gives it, so a party
// below that level loses it; not the story's last, whose boss confuses the
// whole party whatever its level, so the fight is a race against its
// strikes, not a test of levels; nor the first region's, which the
// tutorial's party wins at the table's level with no weapon, so a party
// the shops have armed wins it below that level too.
bool endsOnALevelTest(int region, int stage)
{
    // With the endless region being 15, this leaves the last stages of regions 2 to 13.
    return region > 1 && region < kEndlessRegion - 1 && isLastStage(region, stage);
}

} // namespace

void printSweepTable(std::FILE* out, const std::vector<StageSummary>& rows)
{
    std::fprintf(out, "%-6s %6s %4s %5s %6s %9s %7s %8s %9s %7s %7s  %s\n", "stage", "level", "rank", "units",
                 "win%", "waves", "seconds", "gold", "points", "losses", "cut", "party");
    for (const StageSummary& row : rows) {
        char waves[32];
        // Joined into one text first so that the pair can be right-aligned as a single column: a
        // mean of 7.5 out of 10 waves prints as "7.5/10".
        std::snprintf(waves, sizeof waves, "%.1f/%d", row.wavesCleared, row.stageWaves);
        std::fprintf(out, "%-6s %6d %4d %5d %5.0f%% %9s %7.0f %8.0f %9.1f %7.2f %7d  %s\n",
                     stageName(row).c_str(), row.level, row.rankLevel, row.partySize, 100.0 * row.winRate(),
                     waves, row.gameSeconds, row.gold, row.rankPoints, row.losses, row.cutShort,
                     row.classes.c_str());
    }
    std::fflush(out);
}

// Writes the header even for no rows. The class ids are separated by spaces, not commas, which is
// what lets the reader split lines without any quoting.
void writeSweepCsv(std::ostream& out, const std::vector<StageSummary>& rows)
{
    out << kCsvHeader << "\n";
    for (const StageSummary& row : rows) {
        char line[512];
        // Means are rounded to the decimals given here, so a row read back carries the rounded
        // values. The digest is written as 16 hex digits and survives exactly.
        std::snprintf(line, sizeof line,
                      "%d,%d,%d,%d,%d,%d,%s,%d,%d,%.3f,%.2f,%d,%.1f,%.1f,%.2f,%.3f,%d,%d,%016llx,%d", row.region,
                      row.stage, row.level, row.levelsBelow, row.rankLevel, row.capacity, row.classes.c_str(),
                      row.seeds, row.wins, row.winRate(), row.wavesCleared, row.stageWaves, row.gameSeconds,
                      row.gold, row.rankPoints, row.losses, row.partySize, row.cutShort,
                      static_cast<unsigned long long>(row.digest), row.firstBattleWins);
        out << line << "\n";
    }
}

std::vector<StageSummary> readSweepCsv(std::istream& in)
{
    std::vector<StageSummary> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
        // The size test comes first, so an empty line, which has no cells, never reaches cells[0].
        // The second test drops the header, which has the right number of cells.
        if (cells.size() != 20 || cells[0] == "region") continue;
        try {
            StageSummary row;
            row.region = std::stoi(cells[0]);
            row.stage = std::stoi(cells[1]);
            row.level = std::stoi(cells[2]);
            row.levelsBelow = std::stoi(cells[3]);
            row.rankLevel = std::stoi(cells[4]);
            row.capacity = std::stoi(cells[5]);
            row.classes = cells[6];
            row.seeds = std::stoi(cells[7]);
            row.wins = std::stoi(cells[8]);
            // Cell 9, the win rate, is passed over because winRate() works it out again from wins
            // and seeds.
            row.wavesCleared = std::stod(cells[10]);
            row.stageWaves = std::stoi(cells[11]);
            row.gameSeconds = std::stod(cells[12]);
            row.gold = std::stod(cells[13]);
            row.rankPoints = std::stod(cells[14]);
            row.losses = std::stod(cells[15]);
            row.partySize = std::stoi(cells[16]);
            row.cutShort = std::stoi(cells[17]);
            // Base 16 to match the writer's hex format; std::stoull covers the full 64 bits.
            row.digest = std::stoull(cells[18], nullptr, 16);
            row.firstBattleWins = std::stoi(cells[19]);
            // Reached only when all the numbers have parsed, so a row is never half filled.
            rows.push_back(row);
        } catch (const std::exception&) {
            // std::stoi and its relatives throw on text that is no number or is out of range; such
            // a line is dropped and reading goes on. sweepStages notices the loss by counting
            // rows.
            continue;
        }
    }
    return rows;
}

// Builds the picture back to front: background, grid and axis labels, then the curves, then the
// legend. Later elements cover earlier ones in SVG, so the order keeps the curves above the grid.
std::string sweepPlotSvg(const std::vector<StageSummary>& atLevel, const std::vector<StageSummary>& below)
{
    constexpr double kWidth = 960, kHeight = 420, kLeft = 60, kRight = 70, kTop = 30, kBottom = 50;
    // The margins leave a plot area 830 wide and 340 high, with its top left corner at (60, 30).
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    const auto x = [&](const StageSummary& row) {
        // The extra half puts a point in the middle of its stage's slot, while the region lines
        // below stand on a slot's edge.
        return kLeft + plotWidth * (getStageIndex(row.region, row.stage) + 0.5) / kStageCount;
    };
    // SVG's y grows downwards, hence the 1.0 - rate: 100% lies at y 30, 0% at 370 and 70% at 132.
    const auto yRate = [&](double rate) { return kTop + plotHeight * (1.0 - rate); };
    // Levels 1 to 10000 on a log scale.
    const auto yLevel
        = [&](double level) { return kTop + plotHeight * (1.0 - std::log10(std::max(level, 1.0)) / 4.0); };

    std::ostringstream svg;
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << kWidth << R"(" height=")" << kHeight
        << R"(" font-family="sans-serif" font-size="11">)"
        << "\n";
    svg << R"(<rect width="100%" height="100%" fill="white"/>)"
        << "\n";
    svg << R"(<text x=")" << kWidth / 2 << R"(" y="18" text-anchor="middle" font-size="14">)"
        << "Win rate and expected party level by stage</text>\n";
    // Counts in whole tenths, so the labels are exactly 0, 20, 40, 60, 80 and 100 percent. The 4
    // added to a label's y lowers its baseline so that the text sits level with its line.
    for (int tenth = 0; tenth <= 10; tenth += 2) {
        const double y = yRate(tenth / 10.0);
        svg << R"(<line x1=")" << kLeft << R"(" x2=")" << kLeft + plotWidth << R"(" y1=")" << y << R"(" y2=")"
            << y << R"(" stroke="#ddd"/>)"
            << R"(<text x=")" << kLeft - 6 << R"(" y=")" << y + 4 << R"(" text-anchor="end">)" << tenth * 10
            << "%</text>\n";
    }
    // Each power of ten is 85 units higher: level 1 sits at y 370, 10 at 285, 100 at 200 and 10000
    // at 30. Levels under 1 are drawn as 1, which keeps the logarithm defined.
    for (int power = 0; power <= 4; ++power) {
        svg << R"(<text x=")" << kLeft + plotWidth + 6 << R"(" y=")" << yLevel(std::pow(10.0, power)) + 4
            << R"(" fill="#b35">)" << static_cast<int>(std::pow(10.0, power)) << "</text>\n";
    }
    for (int region = 1; region <= kRegionCount; ++region) {
        const double left = kLeft + plotWidth * getStageIndex(region, 1) / kStageCount;
        svg << R"(<line x1=")" << left << R"(" x2=")" << left << R"(" y1=")" << kTop << R"(" y2=")"
            << kTop + plotHeight << R"(" stroke="#eee"/>)"
            << R"(<text x=")" << left + 3 << R"(" y=")" << kTop + plotHeight + 14 << R"(">)" << region
            << "</text>\n";
    }
    svg << R"(<text x=")" << kLeft + plotWidth / 2 << R"(" y=")" << kHeight - 12
        << R"(" text-anchor="middle">region (stages in order)</text>)"
        << "\n";
    // Draws one curve from a set of rows, with `level` choosing between the expected level and the
    // win rate. Empty rows draw nothing, so a plot without a second sweep just lacks that line.
    // Points are joined in the order given, so the rows must come in campaign order.
    const auto polyline
        = [&](const std::vector<StageSummary>& rows, const char* colour, bool level, const char* dash) {
              if (rows.empty()) return;
              svg << R"(<polyline fill="none" stroke=")" << colour
                  << R"(" stroke-width="2" stroke-dasharray=")" << dash << R"(" points=")";
              for (const StageSummary& row : rows) {
                  // Adding levelsBelow turns the party's level back into the expected one: a party
                  // at 900 that is 100 below is plotted at 1000.
                  svg << x(row) << "," << (level ? yLevel(row.level + row.levelsBelow) : yRate(row.winRate()))
                      << " ";
              }
              svg << R"("/>)"
                  << "\n";
          };
    polyline(atLevel, "#2a6", false, "none");
    polyline(below, "#c80", false, "5,3");
    polyline(atLevel, "#b35", true, "2,2");
    // Dotted guide at the default leastWinRate of CurveLimits. The value is repeated here, so a
    // change to one needs the other.
    svg << R"(<line x1=")" << kLeft << R"(" x2=")" << kLeft + plotWidth << R"(" y1=")" << yRate(0.7)
        << R"(" y2=")" << yRate(0.7) << R"(" stroke="#2a6" stroke-dasharray="1,4"/>)"
        << "\n";
    const double legendY = kTop + 12;
    svg << R"(<text x=")" << kLeft + 8 << R"(" y=")" << legendY
        << R"(" fill="#2a6">win rate at the expected level</text>)"
        << R"(<text x=")" << kLeft + 220 << R"(" y=")" << legendY
        << R"(" fill="#c80">win rate five levels below</text>)"
        << R"(<text x=")" << kLeft + 420 << R"(" y=")" << legendY
        << R"(" fill="#b35">expected party level (right, log)</text>)"
        << "\n";
    svg << "</svg>\n";
    return svg.str();
}

// The limit itself passes: at 0.7, 7 wins of 10 hold and 6 are reported. A row without seeds has a
// win rate of 0 and is reported too. The endless stage is left out because it never counts as
// cleared.
std::vector<std::string> checkAtLevel(const std::vector<StageSummary>& rows, const CurveLimits& limits)
{
    std::vector<std::string> problems;
    for (const StageSummary& row : rows) {
        if (row.region >= kEndlessRegion || row.winRate() >= limits.leastWinRate) continue;
        char line[160];
        std::snprintf(line, sizeof line, "stage %s at level %d: won %d of %d (at least %.0f%% wanted)",
                      stageName(row).c_str(), row.level, row.wins, row.seeds, 100.0 * limits.leastWinRate);
        problems.push_back(line);
    }
    return problems;
}

// Here the limit itself fails: at 0.5, 5 wins of 10 are reported and 4 hold. The caller must pass
// rows fought below the expected level, since levelsBelow is only printed, not tested.
std::vector<std::string> checkBelowLevel(const std::vector<StageSummary>& rows, const CurveLimits& limits)
{
    std::vector<std::string> problems;
    for (const StageSummary& row : rows) {
        if (!endsOnALevelTest(row.region, row.stage)) continue;
        if (row.winRate() < limits.mostWinRateBelow) continue;
        char line[160];
        std::snprintf(line, sizeof line,
                      "last stage %s at level %d (%d below): won %d of %d (under %.0f%% wanted)",
                      stageName(row).c_str(), row.level, row.levelsBelow, row.wins, row.seeds,
                      100.0 * limits.mostWinRateBelow);
        problems.push_back(line);
    }
    return problems;
}

// A run cut short is one the party survived to the limit, so a single such seed is enough for a
// message. Wins play no part, and rows of other regions are ignored.
std::vector<std::string> checkEndless(const std::vector<StageSummary>& rows)
{
    std::vector<std::string> problems;
    for (const StageSummary& row : rows) {
        if (row.region != kEndlessRegion) continue;
        char line[160];
        if (row.cutShort > 0) {
            std::snprintf(line, sizeof line, "endless at level %d: %d of %d runs outlived all %d records",
                          row.level, row.cutShort, row.seeds, row.stageWaves);
            problems.push_back(line);
        }
    }
    return problems;
}
