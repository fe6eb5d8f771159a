/*
 * Checks an address, starts the opener program on it and reports how that program ended. The
 * caller gets its answer as soon as the child is started; the exit status comes later, on a
 * detached thread, so `onExit` must be fit to run there.
 */
#include "ember/ui/linux/BrowserLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "ember/base/Log.h"

extern char** environ;

namespace ember::ui::browser {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

} // namespace

bool isBrowserUrl(const std::string& url)
{
    // Unsigned, so that bytes above 0x7F do not turn negative and count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > hostStart;
}

bool openInBrowser(const std::string& url, const std::string& opener,
                   std::function<void(int exitStatus)> onExit)
{
    if (!isBrowserUrl(url)) {
        log("WebView: only http and https addresses open in the browser; \"%s\" does not", url.c_str());
        return false;
    }
    // Copies, because argv takes writable character pointers and the parameters are const.
    std::string program = opener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        log("WebView: cannot start %s: %s", program.c_str(), std::strerror(error));
        return false;
    }
    // Waited for, so that no finished opener lingers as a zombie.
    std::thread([child, program, onExit = std::move(onExit)] {
        int status = 0;
        // A signal may interrupt the wait, which is then simply repeated.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        // A child that did not exit normally, such as one killed by a signal, is reported as -1.
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exitStatus != 0) log("WebView: %s ended with status %d", program.c_str(), exitStatus);
        if (onExit) onExit(exitStatus);
    }).detach();
    return true;
}

} // namespace ember::ui::browser
