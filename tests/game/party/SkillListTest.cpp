// The skill list: its passive entry, then the learned skills with their
// texts and class faces; an empty list; opening and closing it.
#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/model/Item.h"
#include "game/model/Language.h"
#include "game/party/SkillListLayer.h"

namespace {

using formationtest::kHeight;
using formationtest::kWidth;
using macrotest::MacroTest;
using ember::Vec2;

// Opens the skill list from the unit's detail page and checks what it builds: the entries, their
// lines, places, colours and class faces, and the state of the page while it is open. Each test
// prepares a unit, either in the roster record before openPage or in learnedSkills after it, then
// calls onSkillButton and reads the new list through the static helpers. The list takes its
// contents when it opens, so later changes to skills or language need a close and a new opening.
// The tests share the screen, page and unit kept by the base fixture.
class SkillListTest : public MacroTest
{
protected:
    // The entries' boxes in list order (the children holding texts).
    static std::vector<ember::Node*> boxes(const SkillListLayer* list)
    {
        // Faces and their shadows are children of the list as well, but hold no children of their
        // own, so this test leaves them out.
        std::vector<ember::Node*> found;
        for (ember::Node* child : list->getChildren()) {
            if (!child->getChildren().empty()) found.push_back(child);
        }
        // Sorted from the highest y down, so that index 0 is the top entry whatever order the list
        // keeps its children in.
        std::sort(found.begin(), found.end(),
                  [](const ember::Node* a, const ember::Node* b) { return a->getPositionY() > b->getPositionY(); });
        return found;
    }

    static std::vector<std::string> texts(const ember::Node* box)
    {
        // The lines come in child order, which the tests rely on: name, ether line, description
        // for a skill, and name, description for the passive.
        std::vector<std::string> lines;
        for (const ember::Node* label : box->getChildren()) lines.push_back(labelText(label));
        return lines;
    }

    // The sprite of the list at the point with the z-order (a face).
    static ember::Sprite* spriteAt(const SkillListLayer* list, const Vec2& point, int z)
    {
        // Position and z-order must both match exactly. The z-order tells a face (3) from its
        // shadow (2), and null means that nothing stands at that point.
        for (ember::Node* child : list->getChildren()) {
            auto* sprite = dynamic_cast<ember::Sprite*>(child);
            if (sprite && child->getPosition() == point && child->getLocalZOrder() == z) return sprite;
        }
        return nullptr;
    }
};

TEST_F(SkillListTest, ThePassiveThenTheLearnedSkillsWithTheirTextsAndFaces)
{
    // A giant's ring (special skill 17) on a level-5 soldier, who has also
    // learned a scout's skill and the knights' leap strike.
    user->roster[0].equipment[3] = {kItemAccessory, 41005, 0, 1, 3, 0, 0, 0, 0, 3, 1, 17};
    // 2107 stands here twice but gives one entry. The 0 and the codes 2001 to 2004 give none, as
    // the test of the empty list shows.
    user->roster[0].skills = {0, 2001, 2002, 2003, 2004, 2107, 2159, 2107};
    openPage();
    // An ASSERT inside openPage leaves only openPage, so without this check the test would go on
    // with null pointers.
    if (HasFatalFailure()) return;
    page->onSkillButton(page->skillButton);
    SkillListLayer* list = page->skillListLayer;
    ASSERT_NE(list, nullptr);

    // The passive, the soldier's own skill, which the record above does not name, and one entry
    // each for 2107 and 2159.
    EXPECT_EQ(list->entryCount, 4);
    // One row of 128 more than there are entries: 4 entries give 640, and an empty list still has
    // 128.
    EXPECT_EQ(list->listHeight, 128 * 5);
    const std::vector<ember::Node*> entries = boxes(list);
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Rows are 128 apart, the first 100 below the top: entry 0 lies at kHeight - 100, entry 3
        // at kHeight - 484.
        EXPECT_EQ(entries[i]->getPosition(), Vec2(5, kHeight - (128 * static_cast<float>(i) + 100)));
    }
    EXPECT_EQ(texts(entries[0]), (std::vector<std::string>{"Passive: Giant", "Grows big."}));
    EXPECT_EQ(entries[0]->getColor(), ember::Color3B(174, 255, 0));
    // The soldier's own skill (reached at level 5), bound to no class.
    EXPECT_EQ(texts(entries[1]), (std::vector<std::string>{"Lv.5 Bash", "Ether -10   All units", "Hits hard."}));
    EXPECT_EQ(entries[1]->getColor(), ember::Color3B::WHITE);
    EXPECT_EQ(texts(entries[2]), (std::vector<std::string>{"Lv.5 Aimed Shot", "Ether -20   Only Scout", "Never misses."}));
    // A skill open to several classes names them all, joined by a comma.
    EXPECT_EQ(texts(entries[3]),
              (std::vector<std::string>{"Lv.15 Leap Strike", "Ether -45   Holy Knight, Shadow Knight", "Jumps on a foe."}));

    // The lines of a box, from its top left: name, ether and description
    // (the passive's description right under its name).
    struct Line
    {
        int entry;
        // Index among the box's children, so 1 is the ether line of a skill but the description of
        // the passive.
        int line;
        Vec2 position;
        ember::Color3B colour;
    };
    for (const Line& l : {Line{0, 0, {12, 124}, {197, 247, 89}}, Line{0, 1, {12, 100}, ember::Color3B::WHITE},
                          Line{1, 0, {12, 124}, {133, 225, 255}}, Line{1, 1, {12, 102}, {255, 144, 0}},
                          Line{1, 2, {12, 84}, ember::Color3B::WHITE}}) {
        const ember::Node* label = entries[static_cast<std::size_t>(l.entry)]->getChildren().at(
            static_cast<std::size_t>(l.line));
        EXPECT_EQ(label->getPosition(), l.position) << l.entry << "/" << l.line;
        // Anchored at the top left, so the position is where the text begins and a longer text
        // grows right and down.
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1)) << l.entry << "/" << l.line;
        EXPECT_EQ(label->getColor(), l.colour) << l.entry << "/" << l.line;
        EXPECT_EQ(label->getLocalZOrder(), 2);
    }
    // The box is anchored at the middle of its left edge, so the row positions above, and the face
    // offsets below, are measured from there.
    EXPECT_EQ(entries[0]->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(entries[0]->getLocalZOrder(), 2);

    // Each skill with the face of its class over a black copy.
    ember::SpriteFrameCache* frames = ember::SpriteFrameCache::getInstance();
    // Entry 1 is open to all units and still carries the soldier's face.
    for (const auto& [entry, face] : {std::pair{1, "smallFace_soldier.png"}, std::pair{2, "smallFace_scout.png"}}) {
        const Vec2 corner = entries[entry]->getPosition();
        ember::Sprite* picture = spriteAt(list, corner + Vec2(318, 7), 3);
        // The shadow lies 2 right of the face and 2 below it, one z-order lower, so it shows along
        // the face's edge.
        ember::Sprite* shadow = spriteAt(list, corner + Vec2(320, 5), 2);
        ASSERT_NE(picture, nullptr) << face;
        ASSERT_NE(shadow, nullptr) << face;
        EXPECT_EQ(picture->getTexture(), frames->getSpriteFrameByName(face)->getTexture()) << face;
        EXPECT_EQ(shadow->getTexture(), picture->getTexture());
        // The shadow is the same picture tinted black, not a picture of its own.
        EXPECT_EQ(shadow->getColor(), ember::Color3B::BLACK);
    }
}

TEST_F(SkillListTest, TheEtherLineIsTheSameWordsInEveryLanguage)
{
    // The class texts in each language; and a table row that words the
    // ether line otherwise in Korean and Japanese, which the line does not
    // read: it is the same words everywhere.
    gametest::FixtureTables tables = gametest::FixtureTables::standard();
    // Starts from the texts already loaded, since writing the standard ones alone would lose those
    // that MacroTest::SetUp added.
    tables.texts.clear();
    for (const auto& [id, text] : game()->tables().texts()) tables.texts.push_back(text);
    for (LocalString& text : tables.texts) {
        if (text.index == 21011) text = {21011, "All units", "모든 유닛", "全ユニット"};
        // The class name fills the %s in the same language: the Korean row with 스카우트 gives 스카우트
        // 전용.
        if (text.index == 21249) text = {21249, "Only %s", "%s 전용", "%s専用"};
        if (text.index == 21226) text = {21226, "Scout", "스카우트", "スカウト"};
    }
    tables.texts.push_back({30196, "Ether -%d   %s", "에테르 -%d   %s", "エーテル -%d   %s"});
    writeTables(tables);
    ASSERT_TRUE(game()->loadDataTables());
    user->roster[0].skills = {0, 2001, 2002, 2003, 2004, 2102, 2107};
    openPage();
    if (HasFatalFailure()) return;

    const struct
    {
        std::int32_t language;
        const char* anyClass;
        const char* scoutOnly;
    } cases[] = {{kLanguageKorean, "Ether -10   모든 유닛", "Ether -20   스카우트 전용"},
                 {kLanguageJapanese, "Ether -10   全ユニット", "Ether -20   スカウト専用"},
                 {kLanguageEnglish, "Ether -10   All units", "Ether -20   Only Scout"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the list opens, because the labels are made then; closing the list at the end
        // of each pass lets the next one build its own.
        game()->language = c.language;
        page->onSkillButton(page->skillButton);
        ASSERT_NE(page->skillListLayer, nullptr);
        const std::vector<ember::Node*> entries = boxes(page->skillListLayer);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(texts(entries[0]).at(1), c.anyClass);
        EXPECT_EQ(texts(entries[1]).at(1), c.scoutOnly);
        page->closeSkillList();
    }
}

TEST_F(SkillListTest, CodesThatNameNoSkillAreNotListed)
{
    openPage();
    if (HasFatalFailure()) return;
    // 2101 and codes past the skill table are no skill: a damaged list.
    unit->learnedSkills = {0, 2001, 2002, 2003, 2004, 2101, 2107, 2191, 9999};
    // The codes were replaced after the page opened, so the soldier's own skill is gone too and
    // only 2107 is left to list.
    page->onSkillButton(page->skillButton);
    SkillListLayer* list = page->skillListLayer;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entryCount, 1);
    EXPECT_EQ(list->listHeight, 128 * 2);
    const std::vector<ember::Node*> entries = boxes(list);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(texts(entries[0]).at(0), "Lv.5 Aimed Shot");
}

TEST_F(SkillListTest, WithoutPassiveOrSkillsTheListIsEmpty)
{
    openPage();
    if (HasFatalFailure()) return;
    unit->learnedSkills = {0, 2001, 2002, 2003, 2004};
    page->onSkillButton(page->skillButton);
    SkillListLayer* list = page->skillListLayer;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entryCount, 0);
    EXPECT_EQ(list->listHeight, 128);
    // An empty list holds no placeholder text or box either.
    EXPECT_TRUE(list->getChildren().empty());

    // A unit with a skill gets its box.
    page->closeSkillList();
    unit->learnedSkills = {0, 2001, 2002, 2003, 2004, 2107};
    page->onSkillButton(page->skillButton);
    ASSERT_NE(page->skillListLayer, nullptr);
    EXPECT_EQ(page->skillListLayer->entryCount, 1);
}

TEST_F(SkillListTest, OpensOverTheScreenAndClosesByButtonOrBackKey)
{
    openPage();
    if (HasFatalFailure()) return;
    page->onSkillButton(page->skillButton);
    SkillListLayer* list = page->skillListLayer;
    ASSERT_NE(list, nullptr);
    // The list hangs on the screen, not on the detail page that keeps the pointer to it.
    EXPECT_EQ(list->getParent(), screen);
    EXPECT_EQ(list->getPosition(), Vec2(kWidth / 2 - 500, 0));
    EXPECT_EQ(page->skillListBackdrop->getPosition(), Vec2(kWidth / 2 - 310, kHeight / 2));
    EXPECT_EQ(page->closeMenu->getPosition(), Vec2(kWidth / 2 - 70, kHeight - 30));
    EXPECT_EQ(page->mode, kDetailSkillList);
    // While the list is open the page is locked and its reset button disabled; both ways of
    // closing must undo the lock.
    EXPECT_TRUE(page->locked);
    EXPECT_FALSE(page->resetButton->isEnabled());
    ASSERT_NE(button("skills.close"), nullptr);

    page->onCloseButton(button("skills.close"));
    // The page drops its pointer on closing, so the local one must not be used from here on.
    EXPECT_EQ(page->skillListLayer, nullptr);
    EXPECT_EQ(page->mode, kDetailIdle);
    EXPECT_FALSE(page->locked);
    // The backdrop is put away by moving it to x -500, at the same height.
    EXPECT_EQ(page->skillListBackdrop->getPosition(), Vec2(-500, kHeight / 2));
    EXPECT_TRUE(page->resetButton->isEnabled());

    page->onSkillButton(page->skillButton);
    screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(page->skillListLayer, nullptr);
    EXPECT_EQ(page->mode, kDetailIdle);
    // The Back key closes only the list: the screen keeps its view mode instead of leaving the
    // detail view.
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_FALSE(page->locked);
}

} // namespace
