/*
 * Packs 32-bit values into little-endian bytes and reads them back under bounds and a CRC-32.
 * SaveWriter gathers values and makes bytes on demand, once inside putEndMark to compute the check
 * and again when the caller takes the result, so nothing may be put after putEndMark. SaveReader
 * moves one index through the data, and its problem text doubles as the failure flag that makes
 * later reads give 0. Gold travels as two values because the amount can exceed 32 bits.
 */
#include "game/save/SaveStream.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "game/model/StatMath.h"

namespace {

constexpr std::int64_t kGoldSplit = 1'000'000'000;

std::uint32_t checkOf(const std::uint8_t* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(::crc32_z(::crc32_z(0L, Z_NULL, 0), bytes, size));
}

} // namespace

// The length written counts the closing 0: the text abc becomes 4, 97, 98, 99, 0, and an empty
// text becomes 1, 0.
void SaveWriter::putString(std::string_view text)
{
    std::size_t length = text.size();
    if (length > static_cast<std::size_t>(kMaxSavedStringBytes)) {
        // If a two-byte character sits at bytes 1023 and 1024, text[1024] is its second half and
        // the cut moves back to 1023.
        length = kMaxSavedStringBytes;
        // Back to the start of a UTF-8 character, so no half character is kept.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    // A byte of 0 would end the string early on reading; it ends it here.
    length = std::min(length, text.substr(0, length).find('\0'));
    put(static_cast<std::int32_t>(length) + 1);
    // The reader's mask undoes the sign extension: byte 0xC3 is stored as -61, and -61 & 0xFF is
    // 0xC3 again.
    for (std::size_t i = 0; i < length; ++i) put(static_cast<signed char>(text[i]));
    put(0);
}

void SaveWriter::putGrowth(float value)
{
    put(truncateCapped(value * 10.0f));
}

void SaveWriter::putEndMark(std::span<const std::int32_t> tail)
{
    put(kStreamEndMark);
    if (!tail.empty()) {
        tail = tail.first(std::min<std::size_t>(tail.size(), kMaxStreamTailValues));
        put(kStreamTailMark);
        put(static_cast<std::int32_t>(tail.size()));
        for (const std::int32_t value : tail) put(value);
    }
    put(kStreamCheckMark);
    // Taken after the check mark is put and before the check itself; endMark must hash exactly
    // this range.
    const std::vector<std::uint8_t> sealed = bytes();
    put(static_cast<std::int32_t>(checkOf(sealed.data(), sealed.size())));
}

std::vector<std::uint8_t> SaveWriter::bytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(_values.size() * 4);
    for (const std::int32_t value : _values) {
        const auto bits = static_cast<std::uint32_t>(value);
        // 2016 is 0x7E0 and comes out as E0 07 00 00, whatever the machine's own byte order.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return out;
}

std::int32_t SaveReader::next()
{
    if (failed()) return 0;
    // Counts whole values only: 42 bytes hold ten, and the two odd bytes are left alone.
    if (_size / 4 <= _next) {
        fail("the data ends");
        return 0;
    }
    return valueAt(_next++);
}

std::int32_t SaveReader::valueAt(std::size_t index) const
{
    const std::uint8_t* at = _data + index * 4;
    const std::uint32_t bits = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                               std::uint32_t{at[3]} << 24;
    return static_cast<std::int32_t>(bits);
}

std::int32_t SaveReader::count(std::int32_t max, const char* what)
{
    const std::int32_t value = next();
    if (value < 0 || value > max) {
        fail(std::string(what) + " count " + std::to_string(value) + " is outside 0 to " + std::to_string(max));
        return 0;
    }
    return value;
}

std::string SaveReader::string()
{
    const std::int32_t length = count(kMaxSavedStringBytes + 1, "string");
    std::string text;
    bool ended = false;
    // Goes through all `length` values even after a 0, so that the next field starts at its proper
    // place.
    for (std::int32_t i = 0; i < length && !failed(); ++i) {
        const char byte = static_cast<char>(next() & 0xFF);
        if (byte == '\0') ended = true;
        if (!ended) text += byte;
    }
    return text;
}

void SaveReader::endMark()
{
    const std::int32_t value = next();
    if (failed()) return;
    if (value != kStreamEndMark) {
        fail("no end mark (" + std::to_string(value) + ")");
        return;
    }
    if (!readTail()) return;
    // An older file has only zero padding here. A damaged check mark is no
    // loss: the bytes it would have vouched for are those before it.
    const bool tailed = !_tail.empty();
    if (_size / 4 < _next + 2 || valueAt(_next) != kStreamCheckMark) {
        // Values after the end come with their check.
        if (tailed) fail("the values after the end mark have no check");
        return;
    }
    // With the check mark at index 300 this covers 301 values, 1204 bytes: the mark is in, the
    // check is not.
    const std::uint32_t expected = checkOf(_data, (_next + 1) * 4);
    _next += 2;
    if (static_cast<std::uint32_t>(valueAt(_next - 1)) != expected) fail("the check does not match the contents");
}

bool SaveReader::readTail()
{
    // Without the mark the check, or only padding, follows.
    const std::size_t values = _size / 4;
    if (values < _next + 2 || valueAt(_next) != kStreamTailMark) return true;
    const std::int32_t count = valueAt(_next + 1);
    // The test for less than 1 comes first, so a negative count never reaches the cast to an
    // unsigned size.
    if (count < 1 || count > kMaxStreamTailValues || values < _next + 2 + static_cast<std::size_t>(count)) {
        fail("the values after the end mark are cut short or too many (" + std::to_string(count) + ")");
        return false;
    }
    _next += 2;
    for (std::int32_t i = 0; i < count; ++i) _tail.push_back(valueAt(_next++));
    return true;
}

void SaveReader::skip(std::size_t count)
{
    for (std::size_t i = 0; i < count && !failed(); ++i) next();
}

void SaveReader::fail(std::string reason)
{
    if (failed()) return;
    // The added position keeps the text from being empty even for an empty reason, and failed()
    // relies on that.
    _problem = std::move(reason) + " at value " + std::to_string(_next);
}

std::pair<std::int32_t, std::int32_t> splitGold(double gold)
{
    // Whole gold; what no 32-bit high part can carry is capped.
    const double limit = static_cast<double>(kGoldSplit) * kMaxAmount;
    const double whole = std::isnan(gold) ? 0.0 : std::trunc(std::clamp(gold, -limit, limit));
    const auto amount = static_cast<std::int64_t>(whole);
    // 2,500,000,000 gives 500,000,000 and 2. The parts of a negative amount are negative or 0, so
    // joinGold turns them into 0.
    return {static_cast<std::int32_t>(amount % kGoldSplit), static_cast<std::int32_t>(amount / kGoldSplit)};
}

double joinGold(std::int32_t low, std::int32_t high)
{
    const double gold = static_cast<double>(low) + static_cast<double>(high) * static_cast<double>(kGoldSplit);
    return gold < 0 ? 0.0 : gold;
}
