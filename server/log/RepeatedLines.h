// Lines that may come many times a second while something keeps failing
// (every change on a full disk fails): each line is written the first time
// it comes; the same line again within the window after is only counted,
// and the count is written on a line of its own once the window has
// passed, before the line's next coming or at the next flush. So a failure
// that lasts is a line and a count every window, not a line per request,
// and every line written is either one coming or a count of comings.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ranking::server {

class RepeatedLines
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sink = std::function<void(const std::string&)>;

    RepeatedLines(std::chrono::milliseconds window, Clock clock, Sink sink);

    void add(const std::string& line);
    // Writes the counts of the lines whose window has passed (of every line
    // when `everything`, as when the server stops), and forgets those
    // lines.
    void flush(bool everything = false);

private:
    struct Seen
    {
        std::chrono::steady_clock::time_point written;
        long more = 0;
    };
    // Writes `line`, with how often `seen` counted it since it was last
    // written.
    void write(const std::string& line, const Seen& seen);

    // Lines kept track of at most; past that, lines are written as they
    // come (a fault that makes ever new lines is not one line repeated).
    static constexpr std::size_t kMostLines = 1000;

    const std::chrono::milliseconds window_;
    const Clock clock_;
    const Sink sink_;
    std::mutex mutex_;
    std::unordered_map<std::string, Seen> seen_;
};

} // namespace ranking::server
