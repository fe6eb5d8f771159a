#include "server/service/Entries.h"

#include <algorithm>

namespace ranking::server {

EntryStock entriesAt(EntryStock held, std::int64_t now, EntryRule rule)
{
    if (held.entries >= rule.stock || rule.seconds <= 0) return {rule.stock, now};
    // A stamp ahead of the clock (the clock set back) owes nothing yet.
    const std::int64_t elapsed = std::max<std::int64_t>(now - held.since, 0);
    const std::int64_t back = elapsed / rule.seconds;
    if (held.entries + back >= rule.stock) return {rule.stock, now};
    return {held.entries + back, held.since + back * rule.seconds};
}

bool spendEntry(EntryStock& stock, std::int64_t now, EntryRule rule)
{
    stock = entriesAt(stock, now, rule);
    if (stock.entries < 1) return false;
    // From a full stock, the wait for the next entry begins now.
    if (stock.entries >= rule.stock) stock.since = now;
    --stock.entries;
    return true;
}

} // namespace ranking::server
