/*
 * Keeps ranking keys sorted in a list of blocks, so that a change shifts one block's keys and not
 * all of them. firsts_[i] holds the number of keys before block i; countBefore uses it to turn a
 * key into a position and at() to turn a position into a key. Blocks are never left empty, and
 * each change ends with a recount from the first block it touched. There is no locking here;
 * RankingIndex holds its lock around changes.
 */
#include "server/storage/RankingOrder.h"

#include <algorithm>
#include <iterator>

namespace ranking::server {

namespace {

// A full block splits in two; one that falls below a quarter joins a
// neighbour, so a million keys take a few thousand blocks whatever the
// order of the changes.
constexpr std::size_t kMostPerBlock = 1024;
constexpr std::size_t kFewestPerBlock = kMostPerBlock / 4;
// Half full leaves room both ways: 512 more keys fit before a split, and 256 can go before a join.
constexpr std::size_t kLoadedPerBlock = kMostPerBlock / 2;

} // namespace

// `keys` must already be sorted and free of duplicates. 1200 keys make blocks of 512, 512 and 176.
void RankingOrder::assign(const std::vector<RankKey>& keys)
{
    blocks_.clear();
    for (std::size_t first = 0; first < keys.size(); first += kLoadedPerBlock) {
        const std::size_t last = std::min(keys.size(), first + kLoadedPerBlock);
        blocks_.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(first),
                             keys.begin() + static_cast<std::ptrdiff_t>(last));
    }
    size_ = static_cast<std::int64_t>(keys.size());
    firsts_.resize(blocks_.size());
    recount(0);
}

// Finds the first block whose last key is not before `key`; a key past them all gets the last
// block. There must be a block, or size() - 1 wraps around.
std::size_t RankingOrder::blockFor(const RankKey& key) const
{
    const auto found
        = std::partition_point(blocks_.begin(), blocks_.end(),
                               [&](const std::vector<RankKey>& block) { return block.back() < key; });
    const auto block = static_cast<std::size_t>(std::distance(blocks_.begin(), found));
    return std::min(block, blocks_.size() - 1);
}

bool RankingOrder::insert(const RankKey& key)
{
    if (blocks_.empty()) {
        blocks_.push_back({key});
        firsts_.assign(1, 0);
        size_ = 1;
        return true;
    }
    const std::size_t b = blockFor(key);
    auto& block = blocks_[b];
    const auto at = std::lower_bound(block.begin(), block.end(), key);
    if (at != block.end() && *at == key) return false;
    block.insert(at, key);
    ++size_;
    // split inserts into blocks_, so `block` may dangle from here on.
    if (block.size() > kMostPerBlock) split(b);
    recount(b);
    return true;
}

bool RankingOrder::erase(const RankKey& key)
{
    if (blocks_.empty()) return false;
    const std::size_t b = blockFor(key);
    auto& block = blocks_[b];
    const auto at = std::lower_bound(block.begin(), block.end(), key);
    if (at == block.end() || !(*at == key)) return false;
    block.erase(at);
    --size_;
    // Reached by a block of one key, either the only block or a short last one from assign.
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        firsts_.pop_back();
        recount(b);
    } else {
        joinIfSmall(b);
    }
    return true;
}

std::int64_t RankingOrder::countBefore(const RankKey& key) const
{
    if (blocks_.empty()) return 0;
    const std::size_t b = blockFor(key);
    const auto& block = blocks_[b];
    return firsts_[b] + std::distance(block.begin(), std::lower_bound(block.begin(), block.end(), key));
}

RankKey RankingOrder::at(std::int64_t position) const
{
    // With firsts_ 0, 512, 1024, position 600 stops at 1024, so block 1 is read at offset 88. The
    // position must lie in 0 to size - 1.
    const auto after = std::upper_bound(firsts_.begin(), firsts_.end(), position);
    const auto b = static_cast<std::size_t>(std::distance(firsts_.begin(), after) - 1);
    return blocks_[b][static_cast<std::size_t>(position - firsts_[b])];
}

// 1025 keys become 512 and 513. firsts_ only grows to match here; the caller must recount from b.
void RankingOrder::split(std::size_t b)
{
    auto& block = blocks_[b];
    const auto middle = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
    std::vector<RankKey> back(middle, block.end());
    block.erase(middle, block.end());
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(back));
    firsts_.push_back(0);
}

void RankingOrder::joinIfSmall(std::size_t b)
{
    if (blocks_[b].size() >= kFewestPerBlock || blocks_.size() == 1) {
        recount(b);
        return;
    }
    // The right neighbour is preferred; the last block joins the one on its left.
    const std::size_t left = b + 1 < blocks_.size() ? b : b - 1;
    auto& into = blocks_[left];
    auto& from = blocks_[left + 1];
    into.insert(into.end(), from.begin(), from.end());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(left + 1));
    firsts_.pop_back();
    // Joining 255 and 900 keys gives 1155, too many for one block, so they split again into 577
    // and 578.
    if (into.size() > kMostPerBlock) split(left);
    recount(left);
}

// Relies on the entry before b being right and on firsts_ being as long as blocks_.
void RankingOrder::recount(std::size_t b)
{
    for (std::size_t i = b; i < blocks_.size(); ++i)
        firsts_[i] = i == 0 ? 0 : firsts_[i - 1] + static_cast<std::int64_t>(blocks_[i - 1].size());
}

} // namespace ranking::server
