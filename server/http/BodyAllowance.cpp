/*
 * Grants room for request bodies, tracks it and takes it back. A call to take measures the new
 * body against nested limits, evicts stalled bodies from the limit that is full, and returns a
 * Share whose release gives the bytes back. The Share and bodies_ own the same Held record: the
 * Share updates its atomics without the mutex, while stalledIn reads them to pick a body to evict.
 * The mutex keeps circles_ and bodies_ in step. A Share keeps a plain pointer to its allowance,
 * which must outlive it.
 */
#include "server/http/BodyAllowance.h"

#include <algorithm>
#include <vector>

namespace ranking::server {

namespace {

// The kind letter keeps addresses, networks and sites apart in the one map they share.
std::string circleKey(char kind, const std::string& name)
{
    return std::string {kind, ' '} + name;
}

} // namespace

// With 64 MiB in all and a largest body of 160 KiB, the shares are 1, 4 and 8 MiB; with 8 MiB in
// all, an address gets the 320 KiB floor, as a sixty-fourth is only 128 KiB.
BodyAllowance::BodyAllowance(std::size_t total, std::size_t largest, Clock milliseconds)
    : ceiling_(total), perAddress_(std::max(total / 64, 2 * largest)), perNetwork_(std::max(total / 16, 2 * largest)),
      perSite_(std::max(total / 8, 2 * largest)), now_(std::move(milliseconds))
{}

BodyAllowance::Share& BodyAllowance::Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        held_ = std::move(other.held_);
        granted_ = std::exchange(other.granted_, false);
    }
    return *this;
}

void BodyAllowance::Share::arrived()
{
    if (held_) held_->lastByte.store(owner_->now_(), std::memory_order_relaxed);
}

void BodyAllowance::Share::whole()
{
    if (held_) held_->whole.store(true, std::memory_order_relaxed);
}

void BodyAllowance::Share::release()
{
    if (held_) {
        // The body may have been given up already; forget then finds nothing, so its bytes are not
        // subtracted twice.
        std::lock_guard lock(owner_->mutex_);
        owner_->forget(held_.get());
    }
    held_.reset();
    owner_ = nullptr;
    granted_ = false;
}

bool BodyAllowance::within(const Held& body, const Held& other, Circle circle)
{
    switch (circle) {
    case Circle::Address: return other.address == body.address;
    case Circle::Network: return other.network == body.network;
    case Circle::Site: return other.site == body.site;
    case Circle::Everyone: return true;
    }
    return false;
}

bool BodyAllowance::fullCircle(const Held& body, Circle& full) const
{
    const auto holds = [this](char kind, const std::string& name) {
        const auto found = circles_.find(circleKey(kind, name));
        return found == circles_.end() ? std::size_t {0} : found->second;
    };
    const struct
    {
        Circle circle;
        std::size_t held;
        std::size_t share;
    } circles[] = {{Circle::Address, holds('a', body.address), perAddress_},
                   {Circle::Network, holds('n', body.network), perNetwork_},
                   {Circle::Site, body.site.empty() ? 0 : holds('s', body.site), perSite_},
                   {Circle::Everyone, total_.load(std::memory_order_relaxed), ceiling_}};
    // Narrowest first, so a client over its own share displaces its own bodies before anyone
    // else's. A body that fills a share exactly still fits.
    for (const auto& c : circles) {
        if (c.held + body.amount > c.share) {
            full = c.circle;
            return true;
        }
    }
    return false;
}

void BodyAllowance::count(const Held& body, bool add)
{
    const auto change = [&](const std::string& key) {
        std::size_t& held = circles_[key];
        held = add ? held + body.amount : held - body.amount;
        // Dropping empty entries keeps the map no larger than the circles that hold bytes now.
        if (held == 0) circles_.erase(key);
    };
    change(circleKey('a', body.address));
    change(circleKey('n', body.network));
    if (!body.site.empty()) change(circleKey('s', body.site));
    if (add) {
        total_.fetch_add(body.amount, std::memory_order_relaxed);
    } else {
        total_.fetch_sub(body.amount, std::memory_order_relaxed);
    }
}

BodyAllowance::Held* BodyAllowance::stalledIn(const Held& body, Circle circle, std::int64_t now) const
{
    Held* longest = nullptr;
    for (const auto& [key, other] : bodies_) {
        if (other->whole.load(std::memory_order_relaxed) || !within(body, *other, circle)) continue;
        const std::int64_t lastByte = other->lastByte.load(std::memory_order_relaxed);
        // At now = 5000 a last byte at 4000 has stalled, one at 4001 has not.
        if (lastByte > now - kStalledAfter) continue;
        if (longest != nullptr && lastByte >= longest->lastByte.load(std::memory_order_relaxed)) continue;
        // Asked last, so only a body that would become the choice has its callback run.
        if (other->unread && other->unread()) continue;
        longest = key;
    }
    return longest;
}

bool BodyAllowance::forget(Held* body)
{
    const auto found = bodies_.find(body);
    if (found == bodies_.end()) return false;
    count(*body, false);
    bodies_.erase(found);
    return true;
}

BodyAllowance::Share BodyAllowance::take(const ClientOrigin& origin, std::size_t amount, GiveUp giveUp,
                                         ConnectionRegistry::Unread unread)
{
    // Held as a header is: granted, counted nowhere.
    if (amount <= kUncounted) {
        Share share;
        share.granted_ = true;
        return share;
    }
    auto body = std::make_shared<Held>();
    body->amount = amount;
    body->address = origin.address;
    body->network = origin.network;
    body->site = origin.site;
    body->giveUp = std::move(giveUp);
    body->unread = std::move(unread);
    const std::int64_t now = now_();
    body->lastByte.store(now, std::memory_order_relaxed);

    std::vector<GiveUp> givenUp;
    bool granted = false;
    {
        std::lock_guard lock(mutex_);
        Circle full {};
        // Each pass removes one body and measures again from the narrowest circle, since making
        // room in one may leave a wider one full.
        while (fullCircle(*body, full)) {
            Held* stalled = stalledIn(*body, full, now);
            if (stalled == nullptr) break;
            givenUp.push_back(stalled->giveUp);
            forget(stalled);
        }
        if (!fullCircle(*body, full)) {
            // Counted under the same lock as the check, so two bodies cannot both take the last
            // room.
            count(*body, true);
            bodies_.emplace(body.get(), body);
            granted = true;
        }
    }
    // Outside the lock: a connection closes on its own thread.
    for (const auto& close : givenUp) close();
    if (!granted) return {};
    return Share(this, std::move(body));
}

} // namespace ranking::server
