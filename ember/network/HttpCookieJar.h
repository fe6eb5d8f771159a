// The HTTP client's own cookie store: the cookies servers have set, kept in
// arrival order and saved to one file in the Netscape cookie-file layout
// (one tab-separated line per cookie after a five-line header), which is
// also the form the transfer library takes and gives cookies in.
//
// A cookie is identified by its domain, path and name, as browsers do: a
// server setting a second cookie keeps the first. Which stored cookies a
// request carries is decided in two steps: the jar hands over those whose
// domain covers the request's host, and the transfer keeps those whose path,
// secure flag and expiry fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ember::network {

struct CookieEntry
{
    std::string domain;     // without a leading dot
    bool tailMatch = false; // the domain also covers its sub-domains
    std::string path;
    bool secure = false;    // https only
    std::string name;
    std::string value;
    std::string expires;    // whole seconds since 1970; "0" for a session cookie

    bool operator==(const CookieEntry&) const = default;
};

class HttpCookieJar
{
public:
    static constexpr const char* kDamagedSuffix = ".damaged";
    // Thousands of cookies of the largest size a server may set; a larger
    // file is taken for damaged.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    explicit HttpCookieJar(std::string fileName);

    const std::string& getFileName() const { return _fileName; }
    const std::vector<CookieEntry>& getCookies() const { return _cookies; }

    // The first cookie, in arrival order, whose domain covers the URL's host:
    // the host equals the domain or, with tail match, ends in "." and the
    // domain. A domain that stands only in the path or query does not count.
    const CookieEntry* findCookieForUrl(const std::string& url) const;
    // Every such cookie, in arrival order.
    std::vector<CookieEntry> findCookiesForUrl(const std::string& url) const;

    // Replaces the cookie of the same domain, path and name, or appends.
    void putCookie(const CookieEntry& cookie);

    // Takes in the outcome of one exchange: `sent` were given to the transfer,
    // `after` is what the transfer held at its end. A sent cookie missing
    // from `after` was expired by the server and goes; the rest are put.
    void updateAfterExchange(const std::vector<CookieEntry>& sent, const std::vector<CookieEntry>& after);

    // Replaces the file with the whole list, atomically. False (and a log
    // line) when it cannot be written.
    bool saveToFile() const;

    // Replaces the list with the file's cookies, leaving out expired ones. A
    // missing file gives an empty list. A damaged file is renamed with
    // kDamagedSuffix (then "-2", ... beside earlier ones), kept for
    // inspection, and gives an empty list; so is a file larger than
    // kMaxFileBytes. One that is no regular file (a FIFO, a device) is left
    // in place, unread, and gives an empty list.
    void loadFromFile(int64_t now);

    // One cookie line (also accepting the "#HttpOnly_" form); nothing when
    // the line is not a well-formed cookie.
    static std::optional<CookieEntry> parseLine(std::string_view line);
    static std::string formatLine(const CookieEntry& cookie);

    // The cookies of a whole file's text, expired ones left out; nothing when
    // any line is damaged. `damagedLine` receives its 1-based number.
    static std::optional<std::vector<CookieEntry>> parseFile(std::string_view text, int64_t now,
                                                             size_t* damagedLine = nullptr);
    static std::string formatFile(const std::vector<CookieEntry>& cookies);

private:
    void setAsideDamaged(const std::string& damage) const;

    std::string _fileName;
    std::vector<CookieEntry> _cookies;
};

} // namespace ember::network
