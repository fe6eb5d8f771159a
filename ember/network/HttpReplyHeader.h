// Reads the head of an HTTP reply line by line, as the transfer hands the
// lines over: a status line, header fields, an empty line. A further status
// line (an interim 1xx reply, or the next reply of a redirect) starts over,
// so what is kept always belongs to the latest reply. Anything outside the
// HTTP grammar marks the reply malformed; the caller fails the exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ember::network {

class HttpReplyHeader
{
public:
    enum class Line {
        STATUS,    // a reply begins: earlier fields (and the caller's body) are void
        FIELD,     // a header field was added
        END,       // the empty line that ends the head
        TRAILER,   // a line after the head (chunked trailers): not kept
        MALFORMED, // the reply breaks the grammar; error() says how
    };

    // Heads larger than this are refused, so a server cannot grow memory.
    static constexpr size_t kMaxHeadSize = 256 * 1024;

    // Takes one line, with or without its line end. Once malformed, every
    // further line is MALFORMED too.
    Line addLine(std::string_view line);

    bool isMalformed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }

    // True once the empty line of the latest reply arrived.
    bool isComplete() const { return _complete; }

    int64_t getStatusCode() const { return _statusCode; }
    // The status text the client reports for a code (not the server's own
    // reason phrase, which is untrusted and absent in HTTP/2).
    static std::string_view statusText(int64_t code);

    // Field names as the server spelled them, values without surrounding
    // blanks, in arrival order.
    const std::vector<std::pair<std::string, std::string>>& getFields() const { return _fields; }

    // "HTTP/1.1 <code> <status text>" followed by "\n<name>: <value>" per
    // field, with no trailing newline.
    std::string headerText() const;

private:
    Line fail(std::string message);
    Line addStatusLine(std::string_view line);
    Line addField(std::string_view line);

    int64_t _statusCode = 0;
    std::vector<std::pair<std::string, std::string>> _fields;
    size_t _headSize = 0;
    bool _started = false;
    bool _complete = false;
    std::string _error;
};

} // namespace ember::network
