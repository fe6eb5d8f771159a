// Ranking-match entries, counted on the server as the arena counts them on
// the device: a stock of at most `stock`, one back every `seconds` since
// the time stamp, a full stock waiting for nothing.
#pragma once

#include <cstdint>

namespace ranking::server {

struct EntryStock
{
    std::int64_t entries = 0;
    std::int64_t since = 0; // when the wait for the next entry began
};

struct EntryRule
{
    std::int64_t stock = 8;
    std::int64_t seconds = 600;
};

// The stock at `now`, with the entries that came back since its stamp.
EntryStock entriesAt(EntryStock held, std::int64_t now, EntryRule rule);

// Spends one entry of a stock brought up to `now`; false (nothing spent)
// when none is left.
bool spendEntry(EntryStock& stock, std::int64_t now, EntryRule rule);

} // namespace ranking::server
