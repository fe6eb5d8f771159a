// The debug console's wire helpers: what a command handler uses to answer on
// its client's socket and to take its argument text apart.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace ember::console {

// Ends every reply that waits for the next command.
extern const std::string kPrompt;

// Sends in slices of at most 512 bytes; the number of bytes sent. Refuses
// (0, and a line on standard error) a buffer that is exactly the prompt: the
// prompt goes out through sendPrompt only.
ssize_t sendToConsole(int fd, const void* bytes, size_t length, int flags);
// Formats into 16386 bytes at most (longer output is cut) and sends it.
void sendPrintf(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sendPrompt(int fd);

// The pieces between delimiters, in order: an empty text gives none, a
// trailing delimiter adds no empty piece, two delimiters in a row one.
std::vector<std::string>& splitInto(const std::string& text, char delimiter, std::vector<std::string>& pieces);
std::vector<std::string> split(const std::string& text, char delimiter);
// True when the whole text is one number, with no blank before it.
bool isFloat(const std::string& text);

// Reads up to a newline (the count before it), `length` bytes (then sets
// `more`), the end of input (0) or an error (-1); interrupted reads go on.
ssize_t readLine(int fd, char* buffer, size_t length, bool* more);

// The heading, then one line per command with a help text: the name, tabs
// up to the help column, the help.
template <class CommandMap>
void sendHelp(int fd, const CommandMap& commands, const char* heading);

void sendHelpLine(int fd, const std::string& name, const std::string& help);

template <class CommandMap>
void sendHelp(int fd, const CommandMap& commands, const char* heading)
{
    sendPrintf(fd, "%s", heading);
    for (const auto& [name, command] : commands)
        if (!command.help.empty()) sendHelpLine(fd, name, command.help);
}

} // namespace ember::console
