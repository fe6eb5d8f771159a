// The demo players' names and intros: each name one the server would keep
// as typed, no two alike as the server tells names apart, over every
// number a seeding can reach; and the practice opponents' ladder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "server/admin/SeededParties.h"
#include "server/admin/SeededPlayers.h"
#include "server/protocol/Utf8Text.h"
#include "server/service/Nicknames.h"
#include "server/storage/NicknameKey.h"

namespace ranking::server::test {
namespace {

constexpr std::uint64_t kPairings = SeededPlayers::kPairings;

// Around the pairings' end, the load run's million and more, and the
// largest count the command takes.
constexpr std::uint64_t kFarNumbers[] = {kPairings - 1, kPairings,     kPairings + 1, 10 * kPairings + 7,
                                         1'004'000,     4'000'000,     2'147'483'647};

TEST(SeededPlayersTest, EveryNicknameIsOneTheServerKeepsAsItIs)
{
    const SeededPlayers players(1);
    std::vector<std::uint64_t> numbers(std::begin(kFarNumbers), std::end(kFarNumbers));
    for (std::uint64_t n = 0; n < kPairings; ++n) numbers.push_back(n);
    for (const std::uint64_t n : numbers) {
        const std::string name = players.nickname(n);
        EXPECT_EQ(keptNickname(name), name) << n;
        EXPECT_FALSE(name.starts_with("seed")) << n;
    }
    // Practice opponents, as many as a server makes.
    for (std::uint64_t n = 0; n <= 1000; ++n) {
        const std::string name = players.practiceNickname(n);
        EXPECT_EQ(keptNickname(name), name) << n;
        EXPECT_EQ(name, "CPU " + players.nickname(n));
    }
    EXPECT_EQ(players.nickname(kPairings + 5), players.nickname(5) + "1");
    EXPECT_EQ(players.nickname(4'000'000), players.nickname(4'000'000 % kPairings) + "1736");
}

// The server's key folds a name character by character (case, width and
// look-alikes: "1" reads as "l", "0" as "o"). A nickname is a pairing's
// words then the round's number, so two numbers share a key only if one
// pairing's key starts another's, or two rounds' numbers share a key:
// neither happens, so no two of any count share one.
TEST(SeededPlayersTest, NoTwoNumbersShareANicknameAsTheServerTellsThemApart)
{
    const SeededPlayers players(1);
    std::vector<std::string> pairingKeys;
    for (std::uint64_t n = 0; n < kPairings; ++n) pairingKeys.push_back(nicknameKey(players.nickname(n)));
    std::sort(pairingKeys.begin(), pairingKeys.end());
    for (std::size_t i = 1; i < pairingKeys.size(); ++i)
        EXPECT_FALSE(pairingKeys[i].starts_with(pairingKeys[i - 1]))
            << pairingKeys[i - 1] << " starts " << pairingKeys[i];

    std::set<std::string> digitKeys;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string key = nicknameKey(std::string(1, digit));
        EXPECT_EQ(key.size(), 1u) << digit;
        digitKeys.insert(key);
    }
    EXPECT_EQ(digitKeys.size(), 10u);
    for (const std::uint64_t n : kFarNumbers) {
        const std::string round = n >= kPairings ? std::to_string(n / kPairings) : "";
        EXPECT_EQ(nicknameKey(players.nickname(n)), nicknameKey(players.nickname(n % kPairings)) + nicknameKey(round))
            << n;
    }

    // And as counted: the first rounds hold no two alike.
    std::set<std::string> keys;
    for (std::uint64_t n = 0; n < 4 * kPairings; ++n) keys.insert(nicknameKey(players.nickname(n)));
    EXPECT_EQ(keys.size(), 4 * kPairings);
}

TEST(SeededPlayersTest, TheSeedOrdersTheNamesAndTheSameSeedGivesTheSame)
{
    const SeededPlayers first(1);
    const SeededPlayers again(1);
    const SeededPlayers other(2);
    int differ = 0;
    std::set<std::string> firstPairings, otherPairings;
    for (std::uint64_t n = 0; n < kPairings; ++n) {
        EXPECT_EQ(first.nickname(n), again.nickname(n));
        differ += first.nickname(n) != other.nickname(n) ? 1 : 0;
        firstPairings.insert(first.nickname(n));
        otherPairings.insert(other.nickname(n));
    }
    EXPECT_GT(differ, static_cast<int>(kPairings) / 2);
    EXPECT_EQ(firstPairings, otherPairings) << "every seed uses every pairing once";
    // Neighbours differ in both words.
    EXPECT_NE(first.nickname(0).substr(0, 3), first.nickname(1).substr(0, 3));
}

TEST(SeededPlayersTest, IntrosAreInTheNationsLanguageAndFitTheComment)
{
    const SeededPlayers players(3);
    const auto isAscii = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::set<std::string_view> english;
    for (std::uint64_t n = 0; n < 200; ++n) {
        const std::string_view korean = players.intro(n, "kr");
        const std::string_view japanese = players.intro(n, "jp");
        EXPECT_TRUE(!korean.empty() && !isAscii(korean)) << korean;
        EXPECT_TRUE(!japanese.empty() && !isAscii(japanese)) << japanese;
        EXPECT_NE(korean, japanese);
        for (const char* nation : {"us", "fr", "de"}) {
            const std::string_view intro = players.intro(n, nation);
            EXPECT_TRUE(!intro.empty() && isAscii(intro)) << intro;
            english.insert(intro);
        }
        for (const std::string_view intro : {korean, japanese})
            EXPECT_EQ(cutToUtf16Units(intro, kCommentUnitLimit), intro);
        EXPECT_EQ(players.intro(n, "kr"), SeededPlayers(3).intro(n, "kr"));
    }
    EXPECT_GT(english.size(), 5u) << "players do not all say the same";
}

// A practice opponent's comment reads the same in every language's game:
// no letters of any script but a lone one in a face ("^o^"), only the signs
// the game's fonts draw in every language.
bool readsInEveryLanguage(const std::string& text)
{
    const std::u32string signs = U"★☆♪♥→";
    char32_t previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        at += length;
        const bool letter = c < 0x80 && std::isalpha(static_cast<int>(c));
        const bool previousLetter = previous < 0x80 && std::isalpha(static_cast<int>(previous));
        if (letter && previousLetter) return false;
        if (c >= 0x80 && signs.find(c) == std::u32string::npos) return false;
        if (c < 0x20 || c == 0x7F) return false;
        previous = c;
    }
    return !text.empty();
}

TEST(SeededPlayersTest, PracticeIntrosCarryNoWordsOfAnyLanguage)
{
    const SeededPlayers players(1);
    std::set<std::string_view> said;
    for (std::uint64_t n = 0; n < 200; ++n) {
        const std::string_view intro = players.practiceIntro(n);
        EXPECT_TRUE(readsInEveryLanguage(std::string(intro))) << intro;
        EXPECT_EQ(cutToUtf16Units(intro, kCommentUnitLimit), intro);
        said.insert(intro);
    }
    EXPECT_GT(said.size(), 5u) << "practice opponents do not all say the same";
    // The rule tells words from faces.
    for (const char* words : {"Rematch anytime.", "GG", "한 판 붙자!", "よろしく"})
        EXPECT_FALSE(readsInEveryLanguage(words)) << words;
}

// A practice party is the party drawParty draws for the rung, its comment
// aside: the ladder stays as it was.
TEST(SeededPlayersTest, APracticePartyIsTheRungsPartyWithAPracticeComment)
{
    const SeededPlayers names(1);
    std::mt19937_64 drawn(1);
    std::mt19937_64 practice(1);
    for (int rung = 0; rung < 40; ++rung) {
        const PartyShape shape = practiceRung(rung).shape;
        const SeededParty expected = drawParty(drawn, shuffledTiles(drawn), shape, names, rung);
        const SeededParty party = drawPracticeParty(practice, shape, names, rung);
        EXPECT_EQ(party.rankData.comment, names.practiceIntro(rung)) << rung;
        EXPECT_EQ(party.rankData.nation, expected.rankData.nation) << rung;
        EXPECT_EQ(encodeSaveData(party.units), encodeSaveData(expected.units)) << rung;
        RankData rankData = party.rankData;
        rankData.comment = expected.rankData.comment;
        EXPECT_EQ(encodeRankData(rankData), encodeRankData(expected.rankData)) << rung;
    }
}

// Steps a few wins apart, from one unit of the first levels to four units
// at the top, every party one the arena can field.
TEST(SeededPlayersTest, ThePracticeLadderClimbsFromOneUnitOfTheFirstLevels)
{
    const SeededPlayers names(1);
    std::mt19937_64 random(1);
    std::int64_t lastPoint = -1;
    int lastPlaced = 0;
    for (int rung = 0; rung <= 1000; ++rung) {
        const PracticeRung step = practiceRung(rung);
        EXPECT_GT(step.point, lastPoint) << rung;
        EXPECT_GE(step.shape.placed, lastPlaced) << rung;
        lastPoint = step.point;
        lastPlaced = step.shape.placed;
        const SeededParty party = drawParty(random, shuffledTiles(random), step.shape, names, rung);
        ASSERT_EQ(party.units.size(), static_cast<std::size_t>(step.shape.placed)) << rung;
        EXPECT_TRUE(fitsBoard(party.rankData) && fitsBoard(party.units)) << rung;
        for (const UnitBlock& unit : party.units) {
            EXPECT_GE(unit.level, 1) << rung;
            EXPECT_LE(unit.level, 99) << rung;
            if (rung == 0) {
                EXPECT_LE(unit.level, 3);
            }
        }
    }
    EXPECT_EQ(practiceRung(0).shape.placed, 1);
    EXPECT_EQ(lastPlaced, 4);
}

} // namespace
} // namespace ranking::server::test
