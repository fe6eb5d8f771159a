#include "server/storage/Registrations.h"

namespace ranking::server {

std::int64_t Registrations::countSince(std::string_view address, std::int64_t since)
{
    auto query = db_.query("SELECT COUNT(*) FROM registrations WHERE address = ?1 AND created_at > ?2");
    query.bind(1, address).bind(2, since);
    return query.next() ? query.integer(0) : 0;
}

std::int64_t Registrations::countAllFrom(std::int64_t since, std::int64_t most)
{
    auto query = db_.query(
        "SELECT COUNT(*) FROM (SELECT 1 FROM registrations WHERE created_at >= ?1 LIMIT ?2)");
    query.bind(1, since).bind(2, most);
    return query.next() ? query.integer(0) : 0;
}

void Registrations::forgetUpTo(std::int64_t before, std::int64_t most)
{
    auto query = db_.query("DELETE FROM registrations WHERE rowid IN (SELECT rowid FROM registrations "
                           "WHERE created_at <= ?1 ORDER BY created_at LIMIT ?2)");
    query.bind(1, before).bind(2, most).run();
}

void Registrations::add(std::string_view address, std::int64_t now)
{
    auto query = db_.query("INSERT INTO registrations (address, created_at) VALUES (?1, ?2)");
    query.bind(1, address).bind(2, now).run();
}

} // namespace ranking::server
