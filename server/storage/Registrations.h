// Recent registrations by the address they came from, kept for the time
// the registration limits look back over and forgotten a few at a time
// after it, so that no registration pays for many others.
#pragma once

#include <cstdint>
#include <string_view>

#include "server/storage/Sqlite.h"

namespace ranking::server {

class Registrations
{
public:
    explicit Registrations(Connection& db) : db_(db) {}

    // Registrations of `address` made after `since`.
    std::int64_t countSince(std::string_view address, std::int64_t since);
    // Registrations from anywhere made at `since` or later, counted up to
    // `most` (the count stops there).
    std::int64_t countAllFrom(std::int64_t since, std::int64_t most);
    // Forgets up to `most` of the registrations made at `before` or
    // earlier, the oldest first.
    void forgetUpTo(std::int64_t before, std::int64_t most);
    void add(std::string_view address, std::int64_t now);

private:
    Connection& db_;
};

} // namespace ranking::server
