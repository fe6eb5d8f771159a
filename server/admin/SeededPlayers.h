// The names and intros of the demo players that `seed` registers: players
// meet them in the arena, so they read as other players' own, never as
// record ids.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ranking::server {

class SeededPlayers
{
public:
    // How many nicknames there are without a number.
    static constexpr std::uint64_t kPairings = 48 * 48;

    explicit SeededPlayers(std::uint64_t seed);

    // Player `number`'s nickname: an adjective and a noun ("SwiftOtter"),
    // and past every pairing a number after them ("SwiftOtter2"). Two
    // numbers never share a nickname, also as the server tells nicknames
    // apart, and every one is within the arena's 16 letters up to past
    // two thousand million; the seed decides the order of the pairings.
    std::string nickname(std::uint64_t number) const;
    // The same marked as a practice opponent: "CPU SwiftOtter".
    std::string practiceNickname(std::uint64_t number) const;

    // A short intro in the language of the player's nation: Korean for
    // "kr", Japanese for "jp", English for the rest.
    std::string_view intro(std::uint64_t number, std::string_view nation) const;
    // A practice opponent's comment: faces and signs, no words of any
    // language, so that it reads the same in the English, Korean and
    // Japanese game (the game shows a comment as it is).
    std::string_view practiceIntro(std::uint64_t number) const;

private:
    std::uint64_t _seed;
    std::array<std::uint8_t, 48> _adjectiveOrder {};
    std::array<std::uint8_t, 48> _nounOrder {};
};

} // namespace ranking::server
