// What a unit may put in its macro slots: the action picker's codes by
// class and usable actions, and the filter a macro folder passes through
// when it is loaded onto a unit.
#include <gtest/gtest.h>

#include "game/GameTestSupport.h"
#include "game/party/MacroChoices.h"

namespace {

// Adds nothing to GameTest: the cases hand plain code lists to two free functions, with no page or
// unit in between. The two don't filter alike. Class 22 is still offered 2159 by actionChoices,
// while loadFolderPairs drops it, so neither table can stand in for the other.
class MacroChoicesTest : public gametest::GameTest
{
};

using Codes = std::vector<std::int32_t>;

const Codes kPlain = {0, 2001, 2002, 2003, 2004};

// Takes the list by value, so appending leaves the shared kPlain as it was.
Codes with(Codes codes, std::initializer_list<std::int32_t> more)
{
    codes.insert(codes.end(), more);
    return codes;
}

TEST_F(MacroChoicesTest, ActionChoicesKeepTheClassesSkillsInTheirOrder)
{
    struct Case
    {
        const char* what;
        std::int32_t classId;
        Codes usable;
        Codes offered;
    };
    // Code 0 gets no special place: it is offered because the usable list holds it, and an empty
    // list gives an empty result. In the damaged list -5, 1500 and 2005 fall out, leaving {0,
    // 2001}.
    const Case cases[] = {
        {"holy knight with its leap strike", 21, with(kPlain, {2159, 2160}), with(kPlain, {2159, 2160})},
        {"shadow knight keeps the leap strike", 22, with(kPlain, {2159, 2161}), with(kPlain, {2159, 2161})},
        {"a scout does not", 3, with(kPlain, {2107, 2159}), with(kPlain, {2107})},
        {"another class's bound skill", 1, with(kPlain, {2102, 2107}), with(kPlain, {2102})},
        {"codes that name no skill", 1, {0, 2001, 2101, 2102, 2191}, {0, 2001, 2102}},
        {"a damaged list", 1, {-5, 0, 1500, 2001, 2005}, {0, 2001}},
        {"nothing usable", 1, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(actionChoices(c.classId, c.usable), c.offered) << c.what;
}

TEST_F(MacroChoicesTest, FolderLoadKeepsWhatTheUnitMayUsePackedToTheFront)
{
    using Pairs = std::array<MacroPair, 5>;
    struct Case
    {
        const char* what;
        std::int32_t classId;
        Codes usable;
        Pairs folder;
        Pairs loaded;
        Codes missing;
    };
    const Codes soldier = with(kPlain, {2102});
    // An action is named as missing when it is a real one absent from the usable list, as 2107 is
    // for the soldier. Actions that are usable but barred by class, and codes that are no action
    // (9999, -4, 2101), go unnamed. Kept pairs hold their order and {0, 0} fills the tail. Only
    // the action decides: {0, 2002} stays, {1101, 0} goes.
    const Case cases[] = {
        {"pair 2 not learned", 1, soldier,
         {{{1101, 2001}, {1102, 2107}, {1103, 2102}, {1104, 2002}, {1105, 2003}}},
         {{{1101, 2001}, {1103, 2102}, {1104, 2002}, {1105, 2003}, {0, 0}}},
         {2107}},
        {"an empty action keeps nothing of its pair", 1, soldier,
         {{{1101, 0}, {1102, 2001}, {0, 0}, {1104, 0}, {0, 2002}}},
         {{{1102, 2001}, {0, 2002}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
        {"a learned skill bound to another class goes silently", 1, with(soldier, {2107}),
         {{{1101, 2107}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}},
         {{{1102, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
        {"the leap strike goes silently from a shadow knight", 22, with(kPlain, {2159}),
         {{{1103, 2159}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}},
         {{{1102, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
        {"and stays with a holy knight", 21, with(kPlain, {2159}),
         {{{1103, 2159}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}},
         {{{1103, 2159}, {1102, 2001}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
        {"two lacking, named in order", 1, soldier,
         {{{1101, 2107}, {1102, 2001}, {1103, 2160}, {0, 0}, {0, 0}}},
         {{{1102, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {2107, 2160}},
        {"codes that are no action, even when listed as usable", 1, with(soldier, {9999, -4}),
         {{{77777, 9999}, {1101, -4}, {1102, 2001}, {1103, 2101}, {0, 0}}},
         {{{1102, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
        {"conditions taken as they stand", 1, soldier,
         {{{77777, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {{{77777, 2001}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
         {}},
    };
    // Pairs and missing codes are compared apart, since a pair can vanish with or without being
    // named.
    for (const Case& c : cases) {
        MacroFolder folder;
        folder.slots = c.folder;
        const FolderLoad load = loadFolderPairs(folder, c.classId, c.usable);
        EXPECT_EQ(load.pairs, c.loaded) << c.what;
        EXPECT_EQ(load.missingActions, c.missing) << c.what;
    }
}

} // namespace
