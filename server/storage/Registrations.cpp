/*
 * Counts, adds and deletes rows of the registrations table through the connection's cached
 * statements. No method begins a transaction of its own or reports an error: a failure shows only
 * in the connection's failed().
 */
#include "server/storage/Registrations.h"

namespace ranking::server {

std::int64_t Registrations::countOfSubscriber(std::string_view subscriber, std::int64_t since,
                                              std::int64_t now)
{
    auto query = db_.query(
        "SELECT COUNT(*) FROM registrations WHERE address = ?1 AND created_at > ?2 AND created_at <= ?3");
    query.bind(1, subscriber).bind(2, since).bind(3, now);
    // With since 100 and now 160, a row of 100 is left out and one of 160 counts. A failed query
    // also gives 0.
    return query.next() ? query.integer(0) : 0;
}

std::int64_t Registrations::countOfSite(std::string_view site, std::int64_t since, std::int64_t now)
{
    auto query = db_.query(
        "SELECT COUNT(*) FROM registrations WHERE site = ?1 AND created_at > ?2 AND created_at <= ?3");
    query.bind(1, site).bind(2, since).bind(3, now);
    return query.next() ? query.integer(0) : 0;
}

void Registrations::forgetUpTo(std::int64_t before, std::int64_t most)
{
    // The inner SELECT carries the order and the limit, since SQLite accepts them on a DELETE
    // itself only when built for it.
    auto query = db_.query("DELETE FROM registrations WHERE rowid IN (SELECT rowid FROM registrations "
                           "WHERE created_at <= ?1 ORDER BY created_at LIMIT ?2)");
    query.bind(1, before).bind(2, most).run();
}

void Registrations::add(std::string_view subscriber, std::string_view site, std::int64_t now)
{
    auto query = db_.query("INSERT INTO registrations (address, site, created_at) VALUES (?1, ?2, ?3)");
    query.bind(1, subscriber).bind(2, site).bind(3, now).run();
}

} // namespace ranking::server
