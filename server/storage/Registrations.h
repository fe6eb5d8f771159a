// Recent registrations by the address they came from, kept for the time
// the registration limit looks back over and no longer.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/storage/Sqlite.h"

namespace ranking::server {

class Registrations
{
public:
    explicit Registrations(Connection& db) : db_(db) {}

    // Forgets registrations made at `before` or earlier, then counts those
    // of `address`.
    std::int64_t countAfter(std::string_view address, std::int64_t before);
    void add(std::string_view address, std::int64_t now);

private:
    Connection& db_;
};

} // namespace ranking::server
