#include "ember/base/Console.h"

namespace ember {

namespace {

// Guards the installed console pointer for its whole use, so that a console
// is never deleted while another thread is forwarding to it.
std::mutex& logConsoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

Console* g_logConsole = nullptr;

} // namespace

Console::Console() = default;

Console::~Console()
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    if (g_logConsole == this) g_logConsole = nullptr;
}

void Console::log(const char* text)
{
    if (text == nullptr || !_sendDebugStrings.load()) return;
    std::lock_guard<std::mutex> lock(_pendingMutex);
    _pendingStrings.emplace_back(text);
}

std::vector<std::string> Console::takePendingStrings()
{
    std::lock_guard<std::mutex> lock(_pendingMutex);
    std::vector<std::string> taken;
    taken.swap(_pendingStrings);
    return taken;
}

void Console::setLogConsole(Console* console)
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    g_logConsole = console;
}

Console* Console::getLogConsole()
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    return g_logConsole;
}

void Console::forwardToLogConsole(const char* text)
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    if (g_logConsole != nullptr) g_logConsole->log(text);
}

} // namespace ember
