/*
 * Packs a party into flat integer lists and unpacks them again. The lists carry no field names, so
 * the order of writes in an encoder and of reads in its decoder must stay the same, step for step.
 * Decoding runs from text to integers to a ListReader that hands them out in order, and builds the
 * result in a local that replaces the output only on success. fitsBoard is a separate check that
 * the decoders do not make themselves.
 */
#include "server/protocol/PartyCodec.h"

#include <algorithm>
#include <cmath>

namespace ranking {

namespace {

// Strings travel as their byte count plus one, one integer per byte (bytes
// 128-255 as negative numbers) and a closing 0.
void appendText(IntList& list, const std::string& text)
{
    // The count includes the closing 0: "Hi" becomes 3, 72, 105, 0, and an empty text becomes 1,
    // 0.
    list.push_back(static_cast<std::int32_t>(text.size() + 1));
    for (const char c : text) list.push_back(static_cast<signed char>(c));
    list.push_back(0);
}

bool onBoard(std::int32_t column, std::int32_t row)
{
    return column >= 0 && column < PartyLimits::kColumns && row >= 0 && row < PartyLimits::kRows;
}

bool isPlayerClass(std::int32_t classId)
{
    return classId >= PartyLimits::kFirstClassId && classId <= PartyLimits::kLastClassId;
}

// Reads a list front to back; every read fails once the list is used up, so
// a count that runs past the end refuses the list instead of reading beyond.
class ListReader
{
public:
    explicit ListReader(const IntList& list) : list_(list) {}

    bool next(std::int32_t& value)
    {
        if (pos_ >= list_.size()) return false;
        value = list_[pos_++];
        return true;
    }

    template <std::size_t N>
    bool next(std::array<std::int32_t, N>& values)
    {
        for (auto& value : values) {
            if (!next(value)) return false;
        }
        return true;
    }

    bool count(std::int32_t maximum, std::int32_t& value)
    {
        return next(value) && value >= 0 && value <= maximum;
    }

    // Takes the count written by appendText, at most 257, and that many integers. The first zero
    // byte ends the text, but the rest of the counted integers are still consumed, so the next
    // read starts at the right field. A count of 0 gives an empty text.
    bool text(std::string& out)
    {
        std::int32_t length = 0;
        if (!count(PartyLimits::kMaxTextBytes + 1, length)) return false;
        if (list_.size() - pos_ < static_cast<std::size_t>(length)) return false;
        out.clear();
        bool ended = false;
        for (std::int32_t i = 0; i < length; ++i) {
            // The mask undoes the signed form: -61 & 0xFF is 195, the byte 0xC3.
            const auto byte = static_cast<char>(list_[pos_++] & 0xFF);
            if (byte == '\0') ended = true;
            if (!ended) out += byte;
        }
        return true;
    }

private:
    const IntList& list_;
    std::size_t pos_ = 0;
};

bool readItem(ListReader& reader, ItemBlock& item)
{
    return reader.next(item.type) && reader.next(item.level) && reader.next(item.itemId)
        && reader.next(item.weaponType) && reader.next(item.reqLevel) && reader.next(item.attack)
        && reader.next(item.magic) && reader.next(item.defence) && reader.next(item.magicDefence)
        && reader.next(item.hp) && reader.next(item.speed) && reader.next(item.specialSkill);
}

// Must list the fields in the order readItem reads them; a swap in one alone would put values into
// the wrong fields with no error, as all are plain integers.
void appendItem(IntList& list, const ItemBlock& item)
{
    list.insert(list.end(),
                {item.type, item.level, item.itemId, item.weaponType, item.reqLevel, item.attack, item.magic,
                 item.defence, item.magicDefence, item.hp, item.speed, item.specialSkill});
}

// Mirrors the loop body in encodeSaveData: 6 single fields, 7 growths, 25 class levels, the skill
// count and skills, 4 items of 12 integers, 5 conditions, 5 actions and the name. With no skills
// and an empty name that makes 99 integers.
bool readUnit(ListReader& reader, UnitBlock& unit)
{
    if (!reader.next(unit.classId) || !reader.next(unit.unitId) || !reader.next(unit.level)
        || !reader.next(unit.killCount) || !reader.next(unit.column) || !reader.next(unit.row)
        || !reader.next(unit.growthTenths) || !reader.next(unit.classLevels)) {
        return false;
    }
    std::int32_t skillCount = 0;
    if (!reader.count(PartyLimits::kMaxSkills, skillCount)) return false;
    unit.skills.resize(static_cast<std::size_t>(skillCount));
    for (auto& skill : unit.skills) {
        if (!reader.next(skill)) return false;
    }
    for (auto& item : unit.equipment) {
        if (!readItem(reader, item)) return false;
    }
    return reader.next(unit.conditions) && reader.next(unit.actions) && reader.text(unit.name);
}

} // namespace

std::int32_t growthToWire(float growth)
{
    // In float, as the game multiplies its float bonuses: 2.3f * 10 is 23.
    const float tenths = growth * 10.0f;
    // Converting a float outside int32 is undefined, so the range is checked first; the test also
    // turns away exactly -2147483648.
    if (!std::isfinite(tenths) || std::fabs(tenths) >= 2147483648.0f) return 0;
    return static_cast<std::int32_t>(tenths);
}

float growthFromWire(std::int32_t tenths)
{
    return static_cast<float>(tenths) / 10.0f;
}

IntList encodeRankData(const RankData& data)
{
    IntList list;
    list.push_back(static_cast<std::int32_t>(data.formation.size()));
    for (const auto& slot : data.formation) list.insert(list.end(), {slot.classId, slot.column, slot.row});
    appendText(list, data.comment);
    appendText(list, data.nation);
    return list;
}

// Integers left over after the nation are ignored, such as the 0 that stringToInts adds for a
// trailing space.
bool decodeRankData(const IntList& list, RankData& out)
{
    ListReader reader(list);
    RankData data;
    std::int32_t placed = 0;
    if (!reader.count(PartyLimits::kMaxPlaced, placed)) return false;
    data.formation.resize(static_cast<std::size_t>(placed));
    for (auto& slot : data.formation) {
        if (!reader.next(slot.classId) || !reader.next(slot.column) || !reader.next(slot.row)) return false;
    }
    if (!reader.text(data.comment) || !reader.text(data.nation)) return false;
    out = std::move(data);
    return true;
}

IntList encodeSaveData(const std::vector<UnitBlock>& units)
{
    IntList list;
    list.push_back(static_cast<std::int32_t>(units.size()));
    for (const auto& unit : units) {
        list.insert(list.end(),
                    {unit.classId, unit.unitId, unit.level, unit.killCount, unit.column, unit.row});
        list.insert(list.end(), unit.growthTenths.begin(), unit.growthTenths.end());
        list.insert(list.end(), unit.classLevels.begin(), unit.classLevels.end());
        list.push_back(static_cast<std::int32_t>(unit.skills.size()));
        list.insert(list.end(), unit.skills.begin(), unit.skills.end());
        for (const auto& item : unit.equipment) appendItem(list, item);
        list.insert(list.end(), unit.conditions.begin(), unit.conditions.end());
        list.insert(list.end(), unit.actions.begin(), unit.actions.end());
        appendText(list, unit.name);
    }
    return list;
}

bool decodeSaveData(const IntList& list, std::vector<UnitBlock>& out)
{
    ListReader reader(list);
    std::int32_t count = 0;
    if (!reader.count(PartyLimits::kMaxPlaced, count)) return false;
    std::vector<UnitBlock> units;
    for (std::int32_t i = 0; i < count; ++i) {
        UnitBlock unit;
        if (!readUnit(reader, unit)) return false;
        // Dropped only after the whole block is read, since the next unit starts where this one
        // ends. The result can thus hold fewer units than the count says.
        if (unit.level >= PartyLimits::kDroppedLevel) continue;
        units.push_back(std::move(unit));
    }
    out = std::move(units);
    return true;
}

// An empty party passes, as all_of is true for an empty range.
bool fitsBoard(const RankData& data)
{
    return std::all_of(data.formation.begin(), data.formation.end(), [](const ArenaFormationSlot& slot) {
        return isPlayerClass(slot.classId) && onBoard(slot.column, slot.row);
    });
}

bool fitsBoard(const std::vector<UnitBlock>& units)
{
    return std::all_of(units.begin(), units.end(), [](const UnitBlock& unit) {
        return isPlayerClass(unit.classId) && onBoard(unit.column, unit.row);
    });
}

std::optional<RankData> decodeRankDataText(std::string_view text)
{
    IntList list;
    RankData data;
    // The length is tested first, so an overlong text is never turned into a list. An empty text
    // is refused here: it reads as {0}, an empty formation with no comment after it.
    if (text.size() > PartyLimits::kMaxPartyTextBytes || !stringToInts(text, list)
        || !decodeRankData(list, data)) {
        return std::nullopt;
    }
    return data;
}

std::optional<std::vector<UnitBlock>> decodeSaveDataText(std::string_view text)
{
    IntList list;
    std::vector<UnitBlock> units;
    // An empty text passes here: it reads as {0}, which is a count of no units.
    if (text.size() > PartyLimits::kMaxPartyTextBytes || !stringToInts(text, list)
        || !decodeSaveData(list, units)) {
        return std::nullopt;
    }
    return units;
}

} // namespace ranking
