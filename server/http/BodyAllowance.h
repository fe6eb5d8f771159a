// The memory of request bodies on their way in, shared as the request
// budgets are: the whole server holds so much, one address a sixty-fourth
// of it, one network (an IPv4 /24, an IPv6 /64) a sixteenth and one IPv6
// site (a /48) an eighth (each at least two of the largest bodies), so a
// few addresses announcing large bodies hold their own share and no more.
// A body that does not come loses its place: when a body finds no room, the
// one of its circle that has gone longest without a byte (a second at
// least) is given up for it, its connection closed; a body sent at once is
// whole within milliseconds and is never given up, nor one whose bytes have
// come and wait in its socket for the server to read them. Small bodies (every
// command but an upload) are held as a header is and never counted, so a
// client with nothing large in flight always finds room.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/http/ConnectionRegistry.h"

namespace ranking::server {

class BodyAllowance
{
    struct Held;

public:
    using Clock = std::function<std::int64_t()>;
    // How the connection whose body is given up is closed.
    using GiveUp = std::function<void()>;

    // Bodies up to this size are not counted: a header may hold as much.
    static constexpr std::size_t kUncounted = 8 * 1024;
    // A body with no byte for this long may be given up for another.
    static constexpr std::int64_t kStalledAfter = 1000;

    // `total` bytes in all; `largest` the largest body a request may send.
    BodyAllowance(std::size_t total, std::size_t largest, Clock milliseconds);
    BodyAllowance(const BodyAllowance&) = delete;
    BodyAllowance& operator=(const BodyAllowance&) = delete;

    // The part of the allowance one body holds, given back when released
    // or destroyed (or when its body is given up).
    class Share
    {
    public:
        Share() = default;
        Share(Share&& other) noexcept = default;
        Share& operator=(Share&& other) noexcept;
        ~Share() { release(); }

        explicit operator bool() const { return granted_; }
        // Bytes of the body arrived now.
        void arrived();
        // The body is whole: it waits for its reply, and is given up no more.
        void whole();
        void release();

    private:
        friend class BodyAllowance;
        Share(BodyAllowance* owner, std::shared_ptr<Held> held)
            : owner_(owner), held_(std::move(held)), granted_(true)
        {}

        BodyAllowance* owner_ = nullptr;
        std::shared_ptr<Held> held_;
        bool granted_ = false;
    };

    // Room for a body of `amount` bytes from `origin`, giving up stalled
    // bodies of the circle that is full when they make room; an empty share
    // when none can be made. `giveUp` closes this body's connection should
    // it stall and its room be wanted; `unread` tells whether its client
    // has sent bytes not read yet (then it has not stalled).
    Share take(const ClientOrigin& origin, std::size_t amount, GiveUp giveUp,
               ConnectionRegistry::Unread unread = {});

    // Bytes held now (counted bodies only), and the total.
    std::size_t held() const { return total_.load(std::memory_order_relaxed); }
    std::size_t ceiling() const { return ceiling_; }

private:
    struct Held
    {
        std::size_t amount = 0;
        std::string address;
        std::string network;
        std::string site;
        GiveUp giveUp;
        ConnectionRegistry::Unread unread;
        std::atomic<std::int64_t> lastByte {0};
        std::atomic<bool> whole {false};
    };
    // The circles a body is counted in, narrowest first: its address, its
    // network, its site (IPv6 only) and everyone.
    enum class Circle
    {
        Address,
        Network,
        Site,
        Everyone,
    };
    // The circle of `body` that has no room for it, if any (locked).
    bool fullCircle(const Held& body, Circle& full) const;
    static bool within(const Held& body, const Held& other, Circle circle);
    // Adds a body's bytes to its circles, or takes them away (locked).
    void count(const Held& body, bool add);
    // The body of `circle` around `body` that has gone longest without a
    // byte, past kStalledAfter, with none waiting unread; null when none
    // (locked).
    Held* stalledIn(const Held& body, Circle circle, std::int64_t now) const;
    // Takes a body's bytes back, once (locked).
    bool forget(Held* body);

    const std::size_t ceiling_;
    const std::size_t perAddress_;
    const std::size_t perNetwork_;
    const std::size_t perSite_;
    const Clock now_;
    std::atomic<std::size_t> total_ {0};
    mutable std::mutex mutex_;
    // Bytes held by each address ("a ..."), network ("n ...") and site
    // ("s ..."); bytes held by everyone are total_.
    std::unordered_map<std::string, std::size_t> circles_;
    std::unordered_map<Held*, std::shared_ptr<Held>> bodies_;
};

} // namespace ranking::server
