// A host name whose lookup never answers, as with a name server that has
// gone silent: this test program's own getaddrinfo holds every lookup of
// that one name until the test lets it go (and then finds nothing). Every
// other name is looked up as usual.
#pragma once

#include <chrono>

namespace ember::test::never_answering {

inline constexpr const char* kHost = "never-answers.ostrevan.invalid";

// True once a lookup of kHost is being held, false when none started by
// the deadline.
bool waitUntilAsked(std::chrono::steady_clock::duration limit);
// Lets the held lookups (and every later one) end.
void release();

} // namespace ember::test::never_answering
