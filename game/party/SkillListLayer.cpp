/*
 * Fills a scrolling list with one card per ability of the owner's unit: the passive one first,
 * then the learned skills in their order. setSkillList drives it and needs owner to be set before.
 * addEntryBox places each card by entryCount and raises it, so cards stack downwards without gaps,
 * and the final count gives the scroll range.
 */
#include "game/party/SkillListLayer.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/model/ClassTable.h"
#include "game/model/GameData.h"
#include "game/model/MacroCodes.h"
#include "game/model/SkillTable.h"
#include "game/model/StatusTexts.h"
#include "game/model/TextFormat.h"
#include "game/model/Unit.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"

namespace {

constexpr float kSkillEntryHeight = 128.0f;
constexpr std::int32_t kNoText = 30001;
constexpr std::int32_t kAnyClassText = 21011;
constexpr std::int32_t kBoundClassText = 21249;
constexpr std::int32_t kHolyKnightText = 21244;
constexpr std::int32_t kShadowKnightText = 21245;
// Compared with the skill's own id to pick the wording of its class line.
constexpr std::int32_t kLeapStrike = 2159;

// The name and description texts of a passive ability; the empty slot's
// text for both where the ability has none (5 and 6 among them).
std::pair<std::int32_t, std::int32_t> passiveTexts(std::int32_t passive)
{
    // The description numbers leave out 5 and 6: 4 gives 21314 and 7 gives 21308 + 7 = 21315. From
    // 17 on another block follows, 17 giving 21334.
    if (passive == 5 || passive == 6) return {kNoText, kNoText};
    const std::int32_t name = specialSkillText(passive);
    if (name == 0) return {kNoText, kNoText};
    if (passive <= 4) return {name, 21310 + passive};
    if (passive <= 16) return {name, 21308 + passive};
    return {name, 21317 + passive};
}

} // namespace

SkillListLayer* SkillListLayer::create()
{
    auto* list = new (std::nothrow) SkillListLayer();
    if (list && list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

SkillListLayer::~SkillListLayer()
{
    // The cards go while art and the other members still exist.
    removeAllChildren();
}

bool SkillListLayer::init()
{
    return ScrollingList::init();
}

// Meant for one call on a new list: the count restarts at 0, but cards already added are not
// removed.
void SkillListLayer::setSkillList()
{
    startScrolling();
    art.loadSheet("ui/formation.plist");
    art.loadSheet("ui/smallInfoFace.plist");
    entryCount = 0;
    if (Unit* unit = owner ? owner->unit : nullptr) {
        // A passive of 0 means the unit has none, and no card is made.
        if (const std::int32_t passive = unit->getSpecialSkill()) addPassiveEntry(passive);
        std::vector<std::int32_t> listed;
        for (const std::int32_t code : unit->learnedSkills) {
            // Plain actions share the learned list and are passed over here. A repeated code is
            // shown once, and a damaged one is logged once, since it is noted before its card is
            // tried.
            if (code < kFirstSkillAction || std::find(listed.begin(), listed.end(), code) != listed.end()) continue;
            listed.push_back(code);
            addSkillEntry(code);
        }
    }
    // One card height more than the cards take: four cards give 128 * 5 = 640. Refused skills do
    // not count, as only addEntryBox raises entryCount.
    listHeight = static_cast<std::int32_t>(kSkillEntryHeight) * (entryCount + 1);
}

ember::Node* SkillListLayer::addEntryBox()
{
    ember::Sprite* box = art.frameSprite("classSkillInfoBox.png");
    box->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    // The position is the middle of the card's left edge. In a window 640 high the first card
    // stands at 540 and the second at 412; the count must be raised only after this.
    box->setPosition(5.0f, visibleSize.height - (kSkillEntryHeight * static_cast<float>(entryCount) + 100.0f));
    addChild(box, 2);
    ++entryCount;
    return box;
}

void SkillListLayer::addLine(ember::Node* box, const std::string& text, float fontSize, const ember::Size& wrap,
                             float y, const ember::Color3B& colour)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.box = wrap;
    ember::Node* label = languageLabel(art, text, style);
    label->setAnchorPoint(ember::Vec2(0.0f, 1.0f));
    // The anchor is the label's upper left corner, so y is the top of the text above the card's
    // foot.
    label->setPosition(12.0f, GameData::getInstance()->labelOffsetY + y);
    label->setColor(colour);
    box->addChild(label, 2);
}

void SkillListLayer::addPassiveEntry(std::int32_t passive)
{
    GameData* gameData = GameData::getInstance();
    const auto [nameText, descriptionText] = passiveTexts(passive);
    ember::Node* box = addEntryBox();
    box->setColor(ember::Color3B(174, 255, 0));
    addLine(box, formatText("Passive: %s", {gameData->getLocalString(nameText)}), 16.0f, {}, 124.0f,
            ember::Color3B(197, 247, 89));
    addLine(box, gameData->getLocalString(descriptionText), 12.0f, ember::Size(224.0f, 100.0f), 100.0f,
            ember::Color3B::WHITE);
}

void SkillListLayer::addSkillEntry(std::int32_t code)
{
    const SkillInfo skill = getSkillInfo(code);
    if (skill.invalid) {
        // A damaged list of learned skills; the code names no skill.
        ember::log("skill list: %d is no skill; it is not listed", code);
        // Leaves before addEntryBox, so a refused code takes no place in the stack.
        return;
    }
    GameData* gameData = GameData::getInstance();
    std::string classes;
    if (!skill.classBound) {
        classes = gameData->getLocalString(kAnyClassText);
    } else if (skill.skillId == kLeapStrike) {
        // The skill record carries a single class, so both knights are named here by their own
        // texts.
        classes = formatText("%s, %s", {gameData->getLocalString(kHolyKnightText),
                                        gameData->getLocalString(kShadowKnightText)});
    } else {
        // The localized text is itself the pattern that takes the class name.
        classes = formatText(gameData->getLocalString(kBoundClassText), {getClassName(skill.classId)});
    }
    ember::Node* box = addEntryBox();
    addLine(box, formatText("Lv.%d %s", {skill.requiredLevel, skill.name}), 16.0f, {}, 124.0f,
            ember::Color3B(133, 225, 255));
    addLine(box, skillCostLine(skill.etherCost, classes), 12.0f, {}, 102.0f,
            ember::Color3B(255, 144, 0));
    addLine(box, skill.description, 12.0f, ember::Size(224.0f, 80.0f), 84.0f, ember::Color3B::WHITE);

    // The class's face, over a black copy of itself as its shadow.
    const std::string face = "smallFace_" + getClassKey(skill.classId) + ".png";
    // This is the middle of the card's left edge. The face is added to the list, not to the card,
    // so its place is worked out from there, the picture 2 left of and 2 above its shadow.
    const ember::Vec2 corner = box->getPosition();
    ember::Sprite* shadow = art.frameSprite(face);
    shadow->setColor(ember::Color3B::BLACK);
    shadow->setPosition(corner + ember::Vec2(320.0f, 5.0f));
    addChild(shadow, 2);
    ember::Sprite* picture = art.frameSprite(face);
    picture->setPosition(corner + ember::Vec2(318.0f, 7.0f));
    addChild(picture, 3);
}
