/*
 * Keeps cookies between exchanges and converts them to and from tab-separated lines of seven
 * fields, the form used both by curl's cookie list and by the cookie file. Loading fills the list
 * from disk, a lookup picks the entries whose domain covers a URL's host, an exchange's outcome is
 * merged back, and saving writes the whole list out. File and curl lines go through the same
 * parser and formatter, so both obey the same rules. The list has no lock of its own, so callers
 * must not use one jar from two threads at once.
 */
#include "ember/network/HttpCookieJar.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "ember/base/Log.h"
#include "ember/network/HttpText.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/SmallFile.h"

namespace ember::network {

using http::equalsIgnoringCase;

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// The host part of an absolute URL, or empty when the URL does not parse.
std::string hostOf(const std::string& url)
{
    std::string host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
    }
    // Both calls accept null, so this cleanup also serves the paths where parsing failed.
    curl_free(part);
    curl_url_cleanup(parsed);
    return host;
}

bool domainCovers(const CookieEntry& cookie, std::string_view host)
{
    if (cookie.domain.empty() || host.empty()) return false;
    if (equalsIgnoringCase(host, cookie.domain)) return true;
    return cookie.tailMatch && host.size() > cookie.domain.size()
           && host[host.size() - cookie.domain.size() - 1] == '.'
           && equalsIgnoringCase(host.substr(host.size() - cookie.domain.size()), cookie.domain);
}

// Value, expiry and flags are not part of the identity, so a cookie that comes back with a new
// value replaces the old one.
bool sameCookie(const CookieEntry& a, const CookieEntry& b)
{
    return equalsIgnoringCase(a.domain, b.domain) && a.path == b.path && a.name == b.name;
}

std::optional<bool> parseFlag(std::string_view text)
{
    if (equalsIgnoringCase(text, "TRUE")) return true;
    if (equalsIgnoringCase(text, "FALSE")) return false;
    return std::nullopt;
}

// The whole text must be a non-negative decimal number that fits 64 bits: "12x" stops early, an
// overflow sets the error, and the sign test is needed because from_chars accepts a minus.
std::optional<int64_t> parseExpiry(std::string_view text)
{
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return seconds;
}

bool isBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), http::isBlank);
}

// Zero means no expiry date. With now at 1000, an expiry of 999 is dropped, while 1000 and 0 are
// kept.
bool isExpired(const CookieEntry& cookie, int64_t now)
{
    const std::optional<int64_t> expires = parseExpiry(cookie.expires);
    return expires && *expires != 0 && *expires < now;
}

} // namespace

HttpCookieJar::HttpCookieJar(std::string fileName)
    : _fileName(std::move(fileName))
{
}

// Returns the first stored match. The pointer leads into the list, so it must not be kept across a
// call that changes the jar.
const CookieEntry* HttpCookieJar::findCookieForUrl(const std::string& url) const
{
    const std::string host = hostOf(url);
    for (const CookieEntry& cookie : _cookies) {
        if (domainCovers(cookie, host)) return &cookie;
    }
    return nullptr;
}

// Only the domain is compared; path and secure flag travel with the copies, for curl to apply once
// they are in its cookie list.
std::vector<CookieEntry> HttpCookieJar::findCookiesForUrl(const std::string& url) const
{
    const std::string host = hostOf(url);
    std::vector<CookieEntry> found;
    std::copy_if(_cookies.begin(), _cookies.end(), std::back_inserter(found),
                 [&host](const CookieEntry& cookie) { return domainCovers(cookie, host); });
    return found;
}

void HttpCookieJar::putCookie(const CookieEntry& cookie)
{
    auto it = std::find_if(_cookies.begin(), _cookies.end(),
                           [&cookie](const CookieEntry& stored) { return sameCookie(stored, cookie); });
    if (it != _cookies.end()) {
        *it = cookie;
    } else {
        _cookies.push_back(cookie);
    }
}

// A cookie that was sent but is absent afterwards was dropped during the transfer, so it leaves
// the jar too. With a and b sent, and b and c held at the end, a is erased, b replaced and c
// added; cookies not sent and not returned stay untouched. Call it only for a completed exchange:
// a failed one collects no cookies, and every sent one would be erased.
void HttpCookieJar::updateAfterExchange(const std::vector<CookieEntry>& sent, const std::vector<CookieEntry>& after)
{
    for (const CookieEntry& cookie : sent) {
        const bool kept = std::any_of(after.begin(), after.end(),
                                      [&cookie](const CookieEntry& other) { return sameCookie(other, cookie); });
        if (kept) continue;
        std::erase_if(_cookies, [&cookie](const CookieEntry& stored) { return sameCookie(stored, cookie); });
    }
    for (const CookieEntry& cookie : after) putCookie(cookie);
}

std::optional<CookieEntry> HttpCookieJar::parseLine(std::string_view line)
{
    if (line.starts_with(kHttpOnlyPrefix)) line.remove_prefix(kHttpOnlyPrefix.size());
    std::string_view fields[7];
    size_t count = 0;
    for (;;) {
        const size_t tab = line.find('\t');
        // Tested before the store, so an eighth field is refused instead of written past the
        // array. A trailing tab still yields an empty last field, which allows an empty value.
        if (count == 7) return std::nullopt;
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    if (count != 7) return std::nullopt;
    for (std::string_view field : fields) {
        if (std::any_of(field.begin(), field.end(), http::isControlChar)) return std::nullopt;
    }

    const std::optional<bool> tailMatch = parseFlag(fields[1]);
    const std::optional<bool> secure = parseFlag(fields[3]);
    if (!tailMatch || !secure || !parseExpiry(fields[4])) return std::nullopt;

    // One leading dot marks a domain cookie in other writers' files. What
    // is left must not read as a comment or another dot form when written.
    std::string_view domain = fields[0];
    // ".example.org" is stored as "example.org", the form domainCovers compares, and
    // "..example.org" is refused. The flag field, not the dot, decides tail matching.
    if (domain.starts_with('.')) domain.remove_prefix(1);
    if (domain.starts_with('.') || domain.starts_with('#')) return std::nullopt;
    return CookieEntry{std::string(domain), *tailMatch, std::string(fields[2]), *secure,
                       std::string(fields[5]), std::string(fields[6]), std::string(fields[4])};
}

// Nothing is escaped, so a tab or line break inside a field would make a line that parseLine
// refuses or parseFile splits.
std::string HttpCookieJar::formatLine(const CookieEntry& cookie)
{
    std::string line;
    for (std::string_view field : {std::string_view(cookie.domain), std::string_view(cookie.tailMatch ? "TRUE" : "FALSE"),
                                   std::string_view(cookie.path), std::string_view(cookie.secure ? "TRUE" : "FALSE"),
                                   std::string_view(cookie.expires), std::string_view(cookie.name)}) {
        line.append(field).push_back('\t');
    }
    return line.append(cookie.value);
}

// All or nothing: one bad line rejects the whole text. The reported number starts at 1 and counts
// blank and comment lines; it is set only on failure.
std::optional<std::vector<CookieEntry>> HttpCookieJar::parseFile(std::string_view text, int64_t now,
                                                                 size_t* damagedLine)
{
    std::vector<CookieEntry> cookies;
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (isBlankLine(line) || (line.starts_with('#') && !line.starts_with(kHttpOnlyPrefix))) continue;

        std::optional<CookieEntry> cookie = parseLine(line);
        if (!cookie) {
            if (damagedLine) *damagedLine = number;
            return std::nullopt;
        }
        // Expiry is checked after parsing, so a malformed line counts as damage however old its
        // cookie is.
        if (!isExpired(*cookie, now)) cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

std::string HttpCookieJar::formatFile(const std::vector<CookieEntry>& cookies)
{
    std::string text = "# Netscape HTTP Cookie File\n"
                       "# https://curl.se/docs/http-cookies.html\n"
                       "# This file was generated by ember-x! Edit at your own risk.\n"
                       "# Test ember-x cookie write.\n"
                       "\n";
    for (const CookieEntry& cookie : cookies) text.append(formatLine(cookie)).push_back('\n');
    return text;
}

bool HttpCookieJar::saveToFile() const
{
    std::string error;
    if (_fileName.empty() || !platform::writeFileAtomically(_fileName, formatFile(_cookies), &error)) {
        log("HttpCookieJar: cannot write the cookie file \"%s\": %s", _fileName.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The list is cleared first, so every early return leaves an empty jar.
void HttpCookieJar::loadFromFile(int64_t now)
{
    _cookies.clear();
    if (_fileName.empty()) return;
    const SmallFile file = readSmallFile(_fileName, kMaxFileBytes);
    if (file.outcome == SmallFile::Outcome::kMissing) return;
    // Must precede the general read check, which would leave the oversized file in place.
    if (file.outcome == SmallFile::Outcome::kTooLarge) {
        setAsideDamaged(file.problem());
        return;
    }
    if (!file.read()) {
        // Left in place: it may be fine and only unreadable to us right now.
        log("HttpCookieJar: cannot read the cookie file \"%s\": %s; starting with no cookies", _fileName.c_str(),
            file.problem().c_str());
        return;
    }

    size_t damagedLine = 0;
    std::optional<std::vector<CookieEntry>> cookies = parseFile(file.contents, now, &damagedLine);
    if (cookies) {
        _cookies = std::move(*cookies);
        return;
    }
    setAsideDamaged("damaged at line " + std::to_string(damagedLine));
}

void HttpCookieJar::setAsideDamaged(const std::string& damage) const
{
    // Kept aside rather than overwritten by the next save, and beside any
    // damaged file set aside before, so nothing is lost.
    const std::string aside = platform::moveAside(_fileName, kDamagedSuffix);
    if (aside.empty()) {
        log("HttpCookieJar: cookie file \"%s\" is %s and cannot be moved aside", _fileName.c_str(), damage.c_str());
    } else {
        log("HttpCookieJar: cookie file \"%s\" is %s; moved to \"%s\"", _fileName.c_str(), damage.c_str(),
            aside.c_str());
    }
}

} // namespace ember::network
