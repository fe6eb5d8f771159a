// Debug console: collects log lines for a remote viewer when asked to.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ember {

class Console
{
public:
    Console();
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Keeps a copy of the text when forwarding of debug strings is on;
    // callable from any thread.
    void log(const char* text);

    void setSendDebugStrings(bool send) { _sendDebugStrings.store(send); }
    bool isSendingDebugStrings() const { return _sendDebugStrings.load(); }

    // Hands over the texts collected so far and empties the list.
    std::vector<std::string> takePendingStrings();

    // The process-wide console that `ember::log` forwards to; null for none.
    // The owner installs it once created and removes it before deleting it
    // (a console also removes itself when destroyed while installed).
    static void setLogConsole(Console* console);
    static Console* getLogConsole();

    // Passes the text to the installed console, if any. The console cannot be
    // destroyed while this runs, so any thread may call it.
    static void forwardToLogConsole(const char* text);

private:
    std::mutex _pendingMutex;
    std::vector<std::string> _pendingStrings;
    std::atomic<bool> _sendDebugStrings{false};
};

} // namespace ember
