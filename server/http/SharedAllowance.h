// Something every connection draws on, with a ceiling for all of them
// together: the writes waiting for the writing thread, the bytes of request
// bodies held. A connection holds its share until it gives it back (or
// goes); one that would pass the ceiling gets none and is refused at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace ranking::server {

class SharedAllowance
{
public:
    explicit SharedAllowance(std::size_t ceiling) : ceiling_(ceiling) {}
    SharedAllowance(const SharedAllowance&) = delete;
    SharedAllowance& operator=(const SharedAllowance&) = delete;

    // A part of the allowance, given back when released or destroyed.
    class Share
    {
    public:
        Share() = default;
        Share(Share&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), amount_(std::exchange(other.amount_, 0))
        {}
        Share& operator=(Share&& other) noexcept
        {
            if (this != &other) {
                release();
                owner_ = std::exchange(other.owner_, nullptr);
                amount_ = std::exchange(other.amount_, 0);
            }
            return *this;
        }
        ~Share() { release(); }

        explicit operator bool() const { return owner_ != nullptr; }
        void release()
        {
            if (owner_ != nullptr) owner_->held_.fetch_sub(amount_, std::memory_order_relaxed);
            owner_ = nullptr;
            amount_ = 0;
        }

    private:
        friend class SharedAllowance;
        Share(SharedAllowance* owner, std::size_t amount) : owner_(owner), amount_(amount) {}

        SharedAllowance* owner_ = nullptr;
        std::size_t amount_ = 0;
    };

    // `amount` of it, when everything held stays within the ceiling and
    // `beyond` more; an empty share otherwise.
    Share take(std::size_t amount, std::size_t beyond = 0)
    {
        std::size_t held = held_.load(std::memory_order_relaxed);
        do {
            if (held + amount > ceiling_ + beyond) return {};
        } while (!held_.compare_exchange_weak(held, held + amount, std::memory_order_relaxed));
        return {this, amount};
    }

    std::size_t held() const { return held_.load(std::memory_order_relaxed); }
    std::size_t ceiling() const { return ceiling_; }

private:
    const std::size_t ceiling_;
    std::atomic<std::size_t> held_ {0};
};

} // namespace ranking::server
