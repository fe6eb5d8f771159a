// Nicknames no one can fail to see and no one can fake: what is refused,
// what is kept, and which names count as one.
#include <gtest/gtest.h>

#include <string>

#include "server/service/Nicknames.h"
#include "server/storage/NicknameKey.h"

namespace ranking::server::test {
namespace {

// Most of these names hide a character that shows as nothing or changes how the text around it is
// drawn; the others are blank, padded or begin with a mark that has no letter to sit on.
TEST(NicknameRulesTest, NamesThatShowAsNothingOrPaddedOrBrokenAreRefused)
{
    const struct
    {
        const char* what;
        std::string name;
    } refused[] = {
        // Beside the names a registration is refused for end to end
        // (RegistrationTest).
        {"spaces", "   "},
        {"combining mark first", "\u0301Alice"},
        {"leading ideographic space", "\u3000Alice"},
        {"Hangul filler inside", "Al\u3164ice"},
        {"zero-width joiner", "Al\u200dice"},
        {"zero-width space", "Al\u200bice"},
        {"word joiner", "Al\u2060ice"},
        {"soft hyphen", "Al\u00adice"},
        {"right-to-left override", "\u202eecilA"},
        {"tag character", "Alice\U000E0041"},
        {"tab", "Al\tice"},
    };
    // The label is printed in place of the name, which might be unreadable in the output.
    for (const auto& name : refused) EXPECT_FALSE(keptNickname(name.name)) << name.what;
}

// Composing joins a letter and its mark: "Zoe" followed by U+0308 is kept with the single letter
// U+00EB. It goes no further, so fullwidth letters stay fullwidth, and an ideographic space is
// fine between letters though refused in front.
TEST(NicknameRulesTest, NamesPlayersSeeAreKeptInComposedForm)
{
    const struct
    {
        std::string name;
        std::string kept;
    } accepted[] = {
        {"Alice", "Alice"},
        {"Al ice", "Al ice"},
        {"Zo\u00eb", "Zo\u00eb"},
        {"Zoe\u0308", "Zo\u00eb"},
        {"\uae40\ucca0\uc218", "\uae40\ucca0\uc218"},
        {"\u305f\u306a\u304b", "\u305f\u306a\u304b"},
        {"\U0001F409", "\U0001F409"},
        {"\uff21\uff4c\uff49\uff43\uff45", "\uff21\uff4c\uff49\uff43\uff45"},
        {"a\u3000b", "a\u3000b"},
    };
    for (const auto& name : accepted) EXPECT_EQ(keptNickname(name.name), name.kept) << name.name;
}

// Only whether two keys are equal is checked, never what a key looks like, so its form may change
// as long as these pairs hold.
TEST(NicknameRulesTest, LookAlikesAndCaseVariantsShareAKeyAndOtherNamesDoNot)
{
    const struct
    {
        const char* what;
        std::string taken;
        std::string other;
        // The false rows guard against a key that folds too much: "ab" and "ba" fail one that
        // ignores order, "Al ice" one that drops spaces.
        bool same;
    } pairs[] = {
        {"lower case", "Alice", "alice", true},
        {"upper case", "Alice", "ALICE", true},
        {"fullwidth", "Alice", "\uff21\uff4c\uff49\uff43\uff45", true},
        {"Cyrillic capital A", "Alice", "\u0410lice", true},
        {"Cyrillic small a", "paypal", "p\u0430yp\u0430l", true},
        {"Greek omicron", "Bob", "B\u03bfb", true},
        {"digit zero for o", "Bob", "B0B", true},
        {"digit one for l", "Alice", "A1ice", true},
        {"rn for m", "mike", "rnike", true},
        {"sharp s", "Stra\u00dfe", "STRASSE", true},
        {"ligature", "\ufb01re", "fire", true},
        {"angstrom sign", "\u00c5sa", "\u212bsa", true},
        {"composed and decomposed", "Caf\u00e9", "Cafe\u0301", true},
        {"another name", "Alice", "Alicia", false},
        {"one letter apart", "Bob", "Rob", false},
        {"Hangul", "\uae40\ucca0\uc218", "\uae40\ucca0\ubbfc", false},
        {"a space inside", "Alice", "Al ice", false},
        {"letters swapped", "ab", "ba", false},
    };
    for (const auto& pair : pairs) {
        // One comparison covers both directions: a pair that should match but differs fails, and
        // so does a pair that should differ but matches. "Bob" and "B0B" need two foldings at
        // once, the zero and the capital at the end.
        EXPECT_EQ(nicknameKey(pair.taken) == nicknameKey(pair.other), pair.same) << pair.what;
    }
}

} // namespace
} // namespace ranking::server::test
