// Every draw of a battle, rules and presentation alike, in the order the
// battle makes them. It reads the game's one seedable source and counts its
// draws, so two runs from one seed can be compared draw for draw. The
// arithmetic is our own over the 32-bit output (see GameRandom), never a
// library distribution.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/model/GameRandom.h"

class BattleRandom
{
public:
    explicit BattleRandom(GameRandom& source) : _source(source) {}

    // Uniform in [low, high]; a range of one value (or an empty one) draws
    // nothing and gives low.
    int uniformInt(int low, int high);
    // Uniform in [0, 1).
    double fraction();
    // One value uniform in [low x value, high x value).
    double rangeRoll(double value, double low, double high);
    // The battle's amount roll: [0.7 B, 1.3 B), raised to 1, truncated.
    int amountRoll(double base);
    // The heal roll: the same over [0.5 H, 1.2 H).
    int healRoll(double base);
    // A uniform index below count; nothing is drawn below two (and 0 comes
    // back for an empty range, which callers test first).
    int pickIndex(int count);

    // Fisher-Yates from the back.
    template <typename RandomIt>
    void shuffle(RandomIt first, RandomIt last)
    {
        const auto count = last - first;
        for (auto i = count - 1; i > 0; --i) {
            const int j = uniformInt(0, static_cast<int>(i));
            auto held = first[i];
            first[i] = first[j];
            first[j] = held;
        }
    }

    // Draws made so far.
    std::uint32_t draws() const { return _draws; }

    // For tests: answers for the next draws, used before the source is
    // asked (a whole number answers uniformInt, kept within its range; a
    // fraction answers fraction()). Each still counts as a draw.
    void script(std::initializer_list<double> answers) { _script.insert(_script.end(), answers); }
    // For tests: while set, every draw appends its range ("0..2") or "R"
    // for a fraction, so the order of a battle's draws can be read back.
    void setJournal(std::vector<std::string>* journal) { _journal = journal; }

private:
    // The next scripted answer, when one is queued.
    bool takeScripted(double& answer);

    GameRandom& _source;
    std::uint32_t _draws = 0;
    std::deque<double> _script;
    std::vector<std::string>* _journal = nullptr;
};
