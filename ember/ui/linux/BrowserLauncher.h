// Opens web pages in the desktop's browser, the Linux stand-in for a web
// view inside the game. Only http and https addresses go out, and the
// opener runs without a shell, with the address as one argument, so that
// nothing in an address is ever run as a command.
#pragma once

#include <functional>
#include <string>

namespace ember::ui::browser {

// The desktop's opener of addresses.
inline constexpr const char* kOpener = "xdg-open";

// True for an http or https address (either case) with a host, and with
// no space or control character anywhere.
bool isBrowserUrl(const std::string& url);

// Starts `opener url` (found on PATH) as a child process, without a shell.
// False, with a log line, when `url` is not a browser address or the
// opener cannot be started. The child is waited for on a thread of its
// own, which passes its exit status to `onExit` when given.
bool openInBrowser(const std::string& url, const std::string& opener = kOpener,
                   std::function<void(int exitStatus)> onExit = {});

} // namespace ember::ui::browser
