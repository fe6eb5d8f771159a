#include "server/admin/SeededPlayers.h"

#include <iterator>
#include <numeric>
#include <random>
#include <utility>

namespace ranking::server {

namespace {

// Five letters at most each, so that a name with a six-digit number still
// fits the arena's 16. Neither list holds a word that another starts with,
// also as the server folds look-alikes: two pairings then never read as one.
constexpr std::string_view kSeedAdjectives[] = {
    "Swift", "Brave", "Grim",  "Bold",  "Wild",  "Iron",  "Red",   "Dark",  "Gold",  "Sly",   "Calm",  "Keen",
    "Lone",  "Quiet", "Stern", "Frost", "Storm", "Ember", "Jade",  "Noble", "Rapid", "Still", "Azure", "Amber",
    "Steel", "Stone", "Misty", "Dusk",  "Dawn",  "Sharp", "Proud", "Lucky", "Merry", "Rusty", "Sunny", "Vivid",
    "Wary",  "Young", "Elder", "Grey",  "Blue",  "Green", "Black", "White", "Royal", "Tiny",  "Grand", "Hardy"};
constexpr std::string_view kSeedNouns[] = {
    "Fox",   "Wolf",  "Otter", "Hawk",  "Raven", "Bear",  "Lynx",  "Crow",  "Owl",   "Stag",  "Boar",  "Viper",
    "Eagle", "Heron", "Tiger", "Lion",  "Drake", "Wyrm",  "Mole",  "Hare",  "Mouse", "Moth",  "Finch", "Wren",
    "Robin", "Shark", "Orca",  "Seal",  "Crane", "Kite",  "Lark",  "Swan",  "Toad",  "Newt",  "Cobra", "Bison",
    "Moose", "Ram",   "Yak",   "Knave", "Blade", "Arrow", "Lance", "Spear", "Sword", "Rogue", "Monk",  "Sage"};
static_assert(std::size(kSeedAdjectives) * std::size(kSeedNouns) == SeededPlayers::kPairings);

// Consecutive players a stride apart among the pairings: both words change
// from one to the next. Coprime with the pairings' count (2^8 * 3^2), so
// every pairing comes once.
constexpr std::uint64_t kPairingStride = 1009;

// What players write under their names, by the language of their nation.
constexpr std::string_view kEnglishIntros[] = {
    "Come try my archers!",   "Still learning the ropes.", "My front line never breaks.",
    "Healers first, always.", "One more match!",           "Good luck, have fun.",
    "Mages win wars.",        "Playing on my lunch break.", "Rematch anytime.",
    "My knights hold the line."};
constexpr std::string_view kKoreanIntros[] = {
    "한 판 붙자!",        "궁수 부대 자신 있어요", "아직 배우는 중입니다", "전열은 절대 안 무너져요",
    "힐러가 최고",        "재대결 환영!",         "마법사가 답이다",       "점심시간에 한 판",
    "즐겜합시다",         "기사단 출격!"};
constexpr std::string_view kJapaneseIntros[] = {
    "よろしくお願いします！", "弓兵には自信あり",   "まだ勉強中です",       "前衛は崩れません",
    "回復役が最強",           "再戦いつでもどうぞ", "魔法使いこそ正義",     "昼休みに一戦",
    "楽しく遊びましょう",     "騎士団、出撃！"};

// A practice opponent stands in for nobody in particular and is met by a
// player of any language: it writes no words, only faces and signs, each
// drawn by the game's fonts of every language.
constexpr std::string_view kPracticeIntros[] = {"(^_^)/", "★★★", "♪ ♪ ♪", "(>_<)!", "^^",
                                                "\\(^o^)/", "→ ★", "♥", "(^_-)☆", "!!"};

// A well-mixed 64-bit value of two: the same pair always gives the same.
std::uint64_t mixed(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t z = a * 0x9e3779b97f4a7c15ULL + b + 0x632be59bd9b4e019ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// 0 .. n-1 in an order of the seed's (the same on every standard library).
template <std::size_t N>
void shuffleOrder(std::array<std::uint8_t, N>& order, std::mt19937_64& random)
{
    std::iota(order.begin(), order.end(), std::uint8_t {0});
    for (std::size_t i = N - 1; i > 0; --i) std::swap(order[i], order[random() % (i + 1)]);
}

template <std::size_t N>
std::string_view pick(const std::string_view (&list)[N], std::uint64_t value)
{
    return list[value % N];
}

} // namespace

SeededPlayers::SeededPlayers(std::uint64_t seed)
    : _seed(seed)
{
    std::mt19937_64 random(mixed(seed, 0));
    shuffleOrder(_adjectiveOrder, random);
    shuffleOrder(_nounOrder, random);
}

std::string SeededPlayers::nickname(std::uint64_t number) const
{
    const std::uint64_t pairing = number % kPairings * kPairingStride % kPairings;
    const std::uint64_t round = number / kPairings;
    std::string name(kSeedAdjectives[_adjectiveOrder[pairing % std::size(kSeedAdjectives)]]);
    name += kSeedNouns[_nounOrder[pairing / std::size(kSeedAdjectives)]];
    if (round > 0) name += std::to_string(round);
    return name;
}

std::string SeededPlayers::practiceNickname(std::uint64_t number) const
{
    return "CPU " + nickname(number);
}

std::string_view SeededPlayers::intro(std::uint64_t number, std::string_view nation) const
{
    const std::uint64_t value = mixed(_seed, number + 1);
    if (nation == "kr") return pick(kKoreanIntros, value);
    if (nation == "jp") return pick(kJapaneseIntros, value);
    return pick(kEnglishIntros, value);
}

std::string_view SeededPlayers::practiceIntro(std::uint64_t number) const
{
    return pick(kPracticeIntros, mixed(_seed, number + 1));
}

} // namespace ranking::server
