#include "server/log/RepeatedLines.h"

#include <utility>

namespace ranking::server {

RepeatedLines::RepeatedLines(std::chrono::milliseconds window, Clock clock, Sink sink)
    : window_(window), clock_(std::move(clock)), sink_(std::move(sink))
{}

void RepeatedLines::write(const std::string& line, const Seen& seen)
{
    if (seen.more == 0) return sink_(line);
    sink_(line + " (" + std::to_string(seen.more) + (seen.more == 1 ? " more time" : " more times")
          + " since it was last logged)");
}

void RepeatedLines::add(const std::string& line)
{
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    const auto found = seen_.find(line);
    if (found == seen_.end()) {
        if (seen_.size() < kMostLines) seen_.emplace(line, Seen {now, 0});
        return sink_(line);
    }
    Seen& seen = found->second;
    if (now - seen.written < window_) {
        ++seen.more;
        return;
    }
    // The count stands on a line of its own, so that every line of the log
    // is either one coming or a count of comings not written.
    if (seen.more > 0) write(line, seen);
    sink_(line);
    seen = {now, 0};
}

void RepeatedLines::flush(bool everything)
{
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    for (auto line = seen_.begin(); line != seen_.end();) {
        if (!everything && now - line->second.written < window_) {
            ++line;
            continue;
        }
        if (line->second.more > 0) write(line->first, line->second);
        line = seen_.erase(line);
    }
}

} // namespace ranking::server
