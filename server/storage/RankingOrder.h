// The ranking's order held in memory: every ranked player's (points, id),
// best first, with the position of any key and the key at any position in
// O(log n). Sorted blocks of a few hundred keys keep it at 16 bytes a player
// and each change to one block's worth of moves.
//
// Not thread-safe: RankingIndex guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ranking::server {

// A ranked player's place in the order: more points first, then who
// registered first (the lower id).
struct RankKey
{
    std::int64_t point = 0;
    std::int64_t id = 0;

    friend bool operator<(const RankKey& a, const RankKey& b)
    {
        return a.point != b.point ? a.point > b.point : a.id < b.id;
    }
    friend bool operator==(const RankKey& a, const RankKey& b) { return a.point == b.point && a.id == b.id; }
};

class RankingOrder
{
public:
    // Replaces the contents with `keys`, which must be in order and distinct.
    void assign(const std::vector<RankKey>& keys);
    // False when the key was already there (or, for erase, was not).
    bool insert(const RankKey& key);
    bool erase(const RankKey& key);

    std::int64_t size() const { return size_; }
    // How many keys come before `key` (which need not be held).
    std::int64_t countBefore(const RankKey& key) const;
    // The key at 0-based `position`, which must be below size().
    RankKey at(std::int64_t position) const;

private:
    // The block `key` belongs in: the first whose last key is not before it,
    // else the last block.
    std::size_t blockFor(const RankKey& key) const;
    void split(std::size_t block);
    void joinIfSmall(std::size_t block);
    // Recounts firsts_ from `block` on.
    void recount(std::size_t block);

    // Every block holds at least one key and at most kMostPerBlock.
    std::vector<std::vector<RankKey>> blocks_;
    // firsts_[b]: the position of blocks_[b]'s first key.
    std::vector<std::int64_t> firsts_;
    std::int64_t size_ = 0;
};

} // namespace ranking::server
