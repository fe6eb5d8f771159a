/*
 * Collects times unsorted under each command's name and sorts copies only when printing. Nothing
 * here locks, so an object being filled by one thread must not be merged or printed by another
 * until that thread is done.
 */
#include "Latencies.h"

#include <algorithm>

namespace ranking::load {

void Latencies::merge(const Latencies& other)
{
    for (const auto& [command, times] : other.times_) {
        auto& mine = times_[command];
        mine.insert(mine.end(), times.begin(), times.end());
    }
}

std::size_t Latencies::count() const
{
    std::size_t total = 0;
    for (const auto& [command, times] : times_) total += times.size();
    return total;
}

// `sorted` must be ascending. The index is rounded down: half of 4 values gives index 2, the
// third; a fraction of 1 would give 4 and is held to the last, 3.
double Latencies::percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()));
    return sorted[std::min(sorted.size() - 1, index)];
}

void Latencies::print(std::FILE* out) const
{
    const auto line = [out](const std::string& name, std::vector<double> times) {
        std::sort(times.begin(), times.end());
        std::fprintf(out, "  %-20s %8zu %9.2f %9.2f %9.2f\n", name.c_str(), times.size(),
                     percentile(times, 0.5), percentile(times, 0.99), times.empty() ? 0.0 : times.back());
    };
    std::fprintf(out, "  %-20s %8s %9s %9s %9s\n", "command", "requests", "p50 ms", "p99 ms", "max ms");
    // Percentiles of the whole cannot be derived from those of each command, so every time is
    // gathered and sorted again.
    std::vector<double> all;
    for (const auto& [command, times] : times_) {
        line(command, times);
        all.insert(all.end(), times.begin(), times.end());
    }
    line("all", std::move(all));
}

} // namespace ranking::load
