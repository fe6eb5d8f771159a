/*
 * Moves text between command handlers and a client socket. Formatted replies pass through
 * sendPrintf into sendToConsole, which slices them, while the prompt goes straight to the socket.
 * The reading side collects bytes one at a time and takes nothing beyond what it returns, so the
 * next reader continues at the right place.
 */
#include "ember/2d/console/ConsoleProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace ember::console {

namespace {

constexpr size_t kSendSlice = 512;
constexpr size_t kPrintfBufferSize = 16386;

} // namespace

const std::string kPrompt = "> ";

ssize_t sendToConsole(int fd, const void* bytes, size_t length, int flags)
{
    // The length is compared first, so memcmp never reads past a shorter buffer.
    if (length == kPrompt.size() && std::memcmp(bytes, kPrompt.data(), length) == 0) {
        std::fputs("bad parameter error: a buffer is the prompt string.\n", stderr);
        return 0;
    }
    const char* next = static_cast<const char*>(bytes);
    ssize_t sent = 0;
    // A client that went away must not end the game with SIGPIPE.
    flags |= MSG_NOSIGNAL;
    while (length > 0) {
        const size_t slice = std::min(length, kSendSlice);
        const ssize_t result = ::send(fd, next, slice, flags);
        if (result < 0) break;
        sent += result;
        next += slice;
        length -= slice;
    }
    return sent;
}

void sendPrintf(int fd, const char* format, ...)
{
    char buffer[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written <= 0) return;
    // vsnprintf returns the length the whole text would have had, so a 20000-character reply is
    // capped at the 16385 bytes really in the buffer.
    sendToConsole(fd, buffer, std::min(static_cast<size_t>(written), sizeof buffer - 1), 0);
}

void sendPrompt(int fd)
{
    ::send(fd, kPrompt.data(), kPrompt.size(), MSG_NOSIGNAL);
}

void sendHelpLine(int fd, const std::string& name, const std::string& help)
{
    sendPrintf(fd, "\t%s", name.c_str());
    // Assumes tab stops of eight: "fps" gets three tabs, "resolution" two, and a name of 24
    // characters or more none.
    const int tabs = 3 - static_cast<int>(name.size() / 8);
    if (tabs > 0) sendPrintf(fd, "%s", std::string(static_cast<size_t>(tabs), '\t').c_str());
    sendPrintf(fd, "%s\n", help.c_str());
}

std::vector<std::string>& splitInto(const std::string& text, char delimiter, std::vector<std::string>& pieces)
{
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
    return pieces;
}

std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    return splitInto(text, delimiter, pieces);
}

bool isFloat(const std::string& text)
{
    std::istringstream stream(text);
    stream >> std::noskipws;
    float value = 0.0f;
    stream >> value;
    // Both tests are needed: "1.5x" yields a value but leaves the x unread, so it is refused.
    return !stream.fail() && stream.eof();
}

ssize_t readLine(int fd, char* buffer, size_t length, bool* more)
{
    if (more) *more = false;
    size_t count = 0;
    for (;;) {
        // Checked before reading, so a newline right after a full buffer stays in the socket: with
        // length 4, "abcd\n" returns 4, and the next call returns 0.
        if (count == length) {
            if (more) *more = true;
            return static_cast<ssize_t>(count);
        }
        char c = 0;
        const ssize_t result = ::read(fd, &c, 1);
        if (result == 1) {
            if (c == '\n') return static_cast<ssize_t>(count);
            buffer[count++] = c;
        } else if (result == 0) {
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

} // namespace ember::console
