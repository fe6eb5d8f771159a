// The stream every save file holds: signed 32-bit values, little-endian,
// lists as a count and their elements, strings as their length in bytes
// plus one, one value per byte (sign-extended) and a closing 0, closed as a
// whole by the value 2016. After that mark the writer seals the stream with
// a check, so that a file damaged in a way that still reads is known: the
// check mark, then the CRC-32 of every byte before it. Files written before
// the check end at 2016 (and the zero padding) and still read. Values a file
// gained later go between the end mark and the check, where older readers
// have stopped (a reader of the check alone takes the file for one without
// it): the tail mark, their count and the values; the check covers them,
// and a file without them reads as having none. The reader never reads
// past the data it was given: the first value it cannot read, a count or
// length beyond its bound, or a check that does not match stops it for
// good (every later read gives 0) and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The value closing every save stream.
inline constexpr std::int32_t kStreamEndMark = 2016;
// The value after the end mark that says a check follows ("CRC2" in the
// file's bytes); the zero padding of an older file never holds it.
inline constexpr std::int32_t kStreamCheckMark = 0x32435243;
// The value after the end mark that says later values follow ("TAIL").
inline constexpr std::int32_t kStreamTailMark = 0x4C494154;
// Most values after the end mark a stream holds.
inline constexpr std::int32_t kMaxStreamTailValues = 64;
// Longest string a save file holds, in bytes.
inline constexpr std::int32_t kMaxSavedStringBytes = 1024;

class SaveWriter
{
public:
    void put(std::int32_t value) { _values.push_back(value); }
    void putBool(bool value) { put(value ? 1 : 0); }
    // Longer strings are cut to kMaxSavedStringBytes, at a character start.
    void putString(std::string_view text);
    // A growth bonus as its tenfold, truncated (the product taken in single
    // precision, so a value read back is written back unchanged).
    void putGrowth(float value);
    // The end mark; the values after it, when there are any (at most
    // kMaxStreamTailValues); the check over everything before it.
    void putEndMark(std::span<const std::int32_t> tail = {});

    const std::vector<std::int32_t>& values() const { return _values; }
    // The values as little-endian bytes.
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::int32_t> _values;
};

class SaveReader
{
public:
    SaveReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    explicit SaveReader(const std::vector<std::uint8_t>& bytes) : SaveReader(bytes.data(), bytes.size()) {}

    // The next value; 0 once the reader has failed.
    std::int32_t next();
    // True for the value 1 only.
    bool nextBool() { return next() == 1; }
    // A count from 0 to `max`; anything else fails the reader.
    std::int32_t count(std::int32_t max, const char* what);
    // A string: each value's low 8 bits, up to the first 0.
    std::string string();
    float growth() { return static_cast<float>(next()) / 10.0f; }
    // Reads the closing 2016, the values after it when they follow, and the
    // check when there is one; anything else where the end mark belongs,
    // values after it without the check, or a check that does not match
    // the bytes, fails the reader.
    void endMark();
    // The values after the end mark that endMark read (none in a file
    // written without them).
    const std::vector<std::int32_t>& tail() const { return _tail; }
    // `count` values skipped.
    void skip(std::size_t count);

    // Stops the reader with a reason (the first reason is kept).
    void fail(std::string reason);
    bool failed() const { return !_problem.empty(); }
    // Why the reader stopped, with the value's position.
    const std::string& problem() const { return _problem; }
    // Values read so far.
    std::size_t position() const { return _next; }

private:
    // The value at an index the data holds.
    std::int32_t valueAt(std::size_t index) const;
    // The values after the end mark, when the tail mark follows it; false
    // (the reader failed) when they are cut short.
    bool readTail();

    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _next = 0;
    std::string _problem;
    std::vector<std::int32_t> _tail;
};

// Gold as the file splits it: the whole amount modulo 1,000,000,000, and
// the whole amount divided by it.
std::pair<std::int32_t, std::int32_t> splitGold(double gold);
// Gold rebuilt from its parts; 0 when the sum is negative.
double joinGold(std::int32_t low, std::int32_t high);
