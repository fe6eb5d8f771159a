#include "NeverAnsweringResolver.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace ember::test::never_answering {

namespace {

std::mutex mutex;
std::condition_variable changed;
bool asked = false;
bool released = false;

// Held here until released.
int holdLookup()
{
    std::unique_lock<std::mutex> lock(mutex);
    asked = true;
    changed.notify_all();
    changed.wait(lock, [] { return released; });
    return EAI_NONAME;
}

} // namespace

bool waitUntilAsked(std::chrono::steady_clock::duration limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [] { return asked; });
}

void release()
{
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
}

} // namespace ember::test::never_answering

// Takes the place of the C library's for the whole program (libcurl's
// resolver thread included); the next definition in line does the real work.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result)
{
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    if (name != nullptr && std::strcmp(name, ember::test::never_answering::kHost) == 0)
        return ember::test::never_answering::holdLookup();
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next != nullptr ? next(name, service, hints, result) : EAI_SYSTEM;
}
