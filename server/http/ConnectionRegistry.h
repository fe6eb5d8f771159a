// The open connections: how many each address holds (a new one past its
// share, or past the total, is not admitted) and a way to reach them all
// when the server stops.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/http/ConnectionLimits.h"

namespace ranking::server {

class ConnectionRegistry
{
public:
    explicit ConnectionRegistry(const ConnectionLimits& limits) : limits_(limits) {}

    // Held by an admitted connection for its life; giving it back frees the
    // address's slot.
    class Slot
    {
    public:
        Slot(ConnectionRegistry& registry, std::string address, std::size_t id)
            : registry_(&registry), address_(std::move(address)), id_(id)
        {}
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        const std::string& address() const { return address_; }

    private:
        friend class ConnectionRegistry;
        ConnectionRegistry* registry_;
        std::string address_;
        std::size_t id_;
    };

    // A slot for a new connection from `address`, or none when the address
    // has its share or the server is full. `stop` ends the connection when
    // the server stops.
    std::unique_ptr<Slot> admit(const std::string& address, std::function<void()> stop);

    // Asks every open connection to stop.
    void stopAll();

    std::size_t open() const;

private:
    void release(const Slot& slot);

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::unordered_map<std::size_t, std::function<void()>> stops_;
    std::size_t nextId_ = 0;
};

} // namespace ranking::server
