// Recent registrations by the subscriber and the site they came from, kept
// for the time the registration limits look back over and forgotten a few
// at a time after it, so that no registration pays for many others.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/storage/Sqlite.h"

namespace ranking::server {

class Registrations
{
public:
    explicit Registrations(Connection& db) : db_(db) {}

    // Registrations of `subscriber` (of `site`) made after `since` and no
    // later than `now`: one dated after now (a system clock set back since)
    // is not counted against anyone.
    std::int64_t countOfSubscriber(std::string_view subscriber, std::int64_t since, std::int64_t now);
    std::int64_t countOfSite(std::string_view site, std::int64_t since, std::int64_t now);
    // Forgets up to `most` of the registrations made at `before` or
    // earlier, the oldest first.
    void forgetUpTo(std::int64_t before, std::int64_t most);
    void add(std::string_view subscriber, std::string_view site, std::int64_t now);

private:
    Connection& db_;
};

} // namespace ranking::server
