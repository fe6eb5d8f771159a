/*
 * Checks and collects the head of an HTTP reply. addLine strips the line end and passes status
 * lines to addStatusLine and header fields to addField; _started and _complete tell it whether a
 * line comes too early, ends the head or trails it. Each new refusal goes through fail, whose
 * message makes later addLine calls return MALFORMED at once. Lines must be given in arrival
 * order, because a new status line drops the fields gathered so far.
 */
#include "ember/network/HttpReplyHeader.h"

#include <algorithm>
#include <charconv>

#include "ember/network/HttpText.h"

namespace ember::network {

using http::equalsIgnoringCase;
using http::isBlank;

namespace {

struct StatusText
{
    int code;
    std::string_view text;
};

// A code that is not listed gets the general text of its class from statusText.
constexpr StatusText kStatusTexts[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"}, {202, "Accepted"},
    {203, "Non-Authoritative Information"}, {204, "No Content"}, {205, "Reset Content"},
    {206, "Partial Content"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"},
    {303, "See Other"}, {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"},
    {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"},
    {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
    {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"},
    {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"},
    {426, "Upgrade Required"}, {428, "Precondition Required"}, {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
    {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"}, {511, "Network Authentication Required"},
};

// Strips one line end at most. The "\n" goes first so that the "\r" of "\r\n" is then last; a
// second "\r" stays and is refused later as a control character.
std::string_view withoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// An empty text counts as not numeric, and so does a sign, so "+5" is refused.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string_view HttpReplyHeader::statusText(int64_t code)
{
    for (const StatusText& entry : kStatusTexts) {
        if (entry.code == code) return entry.text;
    }
    // Integer division gives the class: 299 is not in the table, 299 / 100 is 2, so it reads
    // "Success".
    switch (code / 100) {
    case 1: return "Informational";
    case 2: return "Success";
    case 3: return "Redirection";
    case 4: return "Client Error";
    case 5: return "Server Error";
    default: return "Unknown";
    }
}

HttpReplyHeader::Line HttpReplyHeader::addLine(std::string_view rawLine)
{
    if (isMalformed()) return Line::MALFORMED;
    // Counted before the line is classified and with its line end, so trailers use up the limit
    // too.
    _headSize += rawLine.size();
    if (_headSize > kMaxHeadSize) return fail("reply header larger than " + std::to_string(kMaxHeadSize) + " bytes");

    const std::string_view line = withoutLineEnd(rawLine);
    if (line.starts_with("HTTP/")) return addStatusLine(line);
    if (!_started) return fail("reply does not begin with a status line");
    if (_complete) return Line::TRAILER;
    if (line.empty()) {
        _complete = true;
        return Line::END;
    }
    return addField(line);
}

HttpReplyHeader::Line HttpReplyHeader::addStatusLine(std::string_view line)
{
    // "HTTP/1.1 200 OK", "HTTP/2 200": a version, a blank, three digits, then
    // a blank and any reason phrase, which is not kept.
    const size_t versionEnd = line.find(' ');
    // Without a blank the version is empty and fails the check below, so versionEnd + 1 is never
    // computed from npos.
    const std::string_view version = line.substr(5, versionEnd == std::string_view::npos ? 0 : versionEnd - 5);
    const bool versionOk = version.size() == 1 ? isDigits(version)
                                               : version.size() == 3 && isDigits(version.substr(0, 1))
                                                     && version[1] == '.' && isDigits(version.substr(2));
    if (!versionOk) return fail("malformed status line");

    const std::string_view rest = line.substr(versionEnd + 1);
    // The length is tested first, which keeps substr and rest[3] within the line. "200" alone
    // passes, "2000" does not.
    if (rest.size() < 3 || !isDigits(rest.substr(0, 3)) || (rest.size() > 3 && rest[3] != ' '))
        return fail("malformed status line");
    int code = 0;
    // Cannot fail, as the three characters are known to be digits; "099" gives 99 and is refused
    // by the range check.
    std::from_chars(rest.data(), rest.data() + 3, code);
    if (code < 100 || code > 599) return fail("status code " + std::to_string(code) + " out of range");
    if (!http::isFieldValue(rest)) return fail("control character in the status line");

    // Only the latest reply counts; the size limit applies to each.
    _headSize = line.size();
    _statusCode = code;
    _fields.clear();
    _started = true;
    // Without this, the fields following an interim reply would be taken for trailers.
    _complete = false;
    return Line::STATUS;
}

// Needs a non-empty line, because it reads line.front(); addLine handles the empty one itself.
HttpReplyHeader::Line HttpReplyHeader::addField(std::string_view line)
{
    // Folded continuation lines are obsolete; a reply may be refused for them.
    if (isBlank(line.front())) return fail("folded header line");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail("header line without a colon");
    const std::string_view name = line.substr(0, colon);
    // A blank before the colon is refused here too, since a blank is no token character.
    if (!http::isToken(name)) return fail("malformed header name");

    std::string_view value = line.substr(colon + 1);
    if (!http::isFieldValue(value)) return fail("control character in header " + std::string(name));
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);

    // Two different lengths leave the body's end open to guesswork.
    if (equalsIgnoringCase(name, "Content-Length")) {
        // This also refuses an empty value and a list such as "5, 5".
        if (!isDigits(value)) return fail("malformed Content-Length");
        for (const auto& [otherName, otherValue] : _fields) {
            // Compared as text, so "10" and "010" conflict. Identical repeats pass, and each is
            // kept as its own field.
            if (equalsIgnoringCase(otherName, name) && otherValue != value)
                return fail("conflicting Content-Length headers");
        }
    }
    _fields.emplace_back(name, value);
    return Line::FIELD;
}

HttpReplyHeader::Line HttpReplyHeader::fail(std::string message)
{
    // The prefix keeps _error non-empty whatever the message, which is what isMalformed tests.
    _error = "malformed reply: " + message;
    _fields.clear();
    return Line::MALFORMED;
}

// The version is fixed text, so an HTTP/2 reply also reads "HTTP/1.1".
std::string HttpReplyHeader::headerText() const
{
    std::string text = "HTTP/1.1 " + std::to_string(_statusCode) + " " + std::string(statusText(_statusCode));
    for (const auto& [name, value] : _fields) text += "\n" + name + ": " + value;
    return text;
}

} // namespace ember::network
