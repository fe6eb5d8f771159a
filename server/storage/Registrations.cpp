#include "server/storage/Registrations.h"

namespace ranking::server {

std::int64_t Registrations::countAfter(std::string_view address, std::int64_t before)
{
    auto forget = db_.query("DELETE FROM registrations WHERE created_at <= ?1");
    forget.bind(1, before).run();
    auto query = db_.query("SELECT COUNT(*) FROM registrations WHERE address = ?1");
    query.bind(1, address);
    return query.next() ? query.integer(0) : 0;
}

void Registrations::add(std::string_view address, std::int64_t now)
{
    auto query = db_.query("INSERT INTO registrations (address, created_at) VALUES (?1, ?2)");
    query.bind(1, address).bind(2, now).run();
}

} // namespace ranking::server
