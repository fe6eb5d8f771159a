// The upload command: a file name, a blank, then base64 text up to the end of
// the line, written into the writable folder. The name can never lead out of
// that folder, nothing that exists is replaced, the file appears whole or
// not at all, and a folder the application protects takes no upload at all.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ember/2d/console/ConsoleCommands.h"
#include "ember/2d/console/ConsoleProtocol.h"
#include "ember/base/Base64.h"
#include "ember/base/Log.h"

namespace ember {

namespace {

constexpr size_t kMaxNameLength = 511;
constexpr size_t kBase64Quantum = 4;
// Bytes that would name another folder, a device or a wildcard somewhere.
constexpr char kForbiddenNameBytes[] = ":/\\?%*<>\"|\r\n\t";

bool isForbiddenNameByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || std::strchr(kForbiddenNameBytes, c) != nullptr;
}

std::vector<std::filesystem::path>& uploadProtectedFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

std::filesystem::path uploadFolderPath(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(folder, error);
    if (error) path = std::filesystem::path(folder).lexically_normal();
    // "a/b/" and "a/b" are one folder.
    return path.has_filename() ? path : path.parent_path();
}

bool isInsideProtectedFolder(const std::string& folder)
{
    const std::filesystem::path target = uploadFolderPath(folder);
    for (const std::filesystem::path& guarded : uploadProtectedFolders()) {
        const auto [left, right] = std::mismatch(guarded.begin(), guarded.end(), target.begin(), target.end());
        if (left == guarded.end()) return true;
    }
    return false;
}

enum class NameResult
{
    Ok,
    Invalid
};

// Reads the name up to its blank (or the end of input).
NameResult readFileName(int fd, std::string& name)
{
    for (;;) {
        char c = 0;
        const ssize_t result = ::read(fd, &c, 1);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0 || c == ' ') break;
        if (isForbiddenNameByte(c) || name.size() == kMaxNameLength) return NameResult::Invalid;
        name += c;
    }
    if (name.empty() || name == "." || name == "..") return NameResult::Invalid;
    return NameResult::Ok;
}

bool isBase64Quantum(const char* quantum)
{
    for (size_t i = 0; i < kBase64Quantum; ++i) {
        const auto c = static_cast<unsigned char>(quantum[i]);
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=') return false;
    }
    return true;
}

bool writeAll(int fd, const unsigned char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Decodes the data, four characters at a time, into `out`; false on a read
// error or text that is not base64.
bool copyBase64(int in, int out)
{
    for (;;) {
        char quantum[kBase64Quantum];
        bool more = false;
        const ssize_t count = console::readLine(in, quantum, sizeof quantum, &more);
        if (count < 0) return false;
        if (static_cast<size_t>(count) < kBase64Quantum) return true;
        // The decoder would skip stray bytes; damaged data is refused instead.
        if (!isBase64Quantum(quantum)) return false;
        unsigned char* decoded = nullptr;
        const unsigned int length =
            base64Decode(reinterpret_cast<const unsigned char*>(quantum), kBase64Quantum, &decoded);
        const bool written = decoded != nullptr && writeAll(out, decoded, length);
        std::free(decoded);
        if (!written) return false;
    }
}

} // namespace

void ConsoleCommands::protectFolderFromUploads(const std::string& folder)
{
    if (folder.empty()) return;
    std::vector<std::filesystem::path>& folders = uploadProtectedFolders();
    const std::filesystem::path path = uploadFolderPath(folder);
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
}

void ConsoleCommands::unprotectFolderFromUploads(const std::string& folder)
{
    std::erase(uploadProtectedFolders(), uploadFolderPath(folder));
}

void ConsoleCommands::commandUpload(int fd)
{
    std::string name;
    if (readFileName(fd, name) != NameResult::Ok) {
        console::sendPrintf(fd, "upload: invalid file name!\n");
        return;
    }
    const std::string& folder = writablePath();
    if (folder.empty()) {
        console::sendPrintf(fd, "can't create file!\n");
        return;
    }
    if (isInsideProtectedFolder(folder)) {
        log("console: upload of %s refused: the folder is protected", name.c_str());
        console::sendPrintf(fd, "can't create file!\n");
        return;
    }

    // Written aside first, then linked in: link never replaces what exists.
    std::string temporary = folder + ".upload-XXXXXX";
    const int out = ::mkstemp(temporary.data());
    if (out < 0) {
        console::sendPrintf(fd, "can't create file!\n");
        return;
    }
    const bool copied = copyBase64(fd, out);
    const bool closed = ::close(out) == 0;
    const std::string path = folder + name;
    if (!copied || !closed) {
        log("console: upload of %s refused: the data is not base64 or could not be written", name.c_str());
        console::sendPrintf(fd, "upload: invalid data!\n");
    } else if (::link(temporary.c_str(), path.c_str()) != 0) {
        log("console: upload of %s refused: %s", name.c_str(), std::strerror(errno));
        console::sendPrintf(fd, "can't create file!\n");
    }
    ::unlink(temporary.c_str());
}

} // namespace ember
