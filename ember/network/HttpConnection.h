// Performs one HttpRequest with libcurl on the client's worker thread and
// collects the reply: status, header fields, body, or why it failed. Only
// http and https are spoken (redirects included), certificates are always
// verified, and a reply that breaks the HTTP grammar or outgrows its size
// limit fails the exchange instead of arriving half.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ember/network/HttpCookieJar.h"
#include "ember/network/HttpReplyHeader.h"
#include "ember/network/HttpRequest.h"

namespace ember::network {

// Drives the transfers of one worker thread through a curl multi handle,
// whose poll another thread can cut short.
class HttpTransferLoop
{
public:
    HttpTransferLoop();
    ~HttpTransferLoop();
    HttpTransferLoop(const HttpTransferLoop&) = delete;
    HttpTransferLoop& operator=(const HttpTransferLoop&) = delete;

    // Runs the transfer to its end on the calling thread and returns its
    // result; CURLE_ABORTED_BY_CALLBACK once interrupted.
    CURLcode run(CURL* transfer);

    // Any thread: ends the running transfer, and every later one, at once.
    void interrupt();

private:
    CURLM* _multi;
    std::atomic<bool> _interrupted{false};
};

struct HttpConnectionSettings
{
    // Seconds allowed for the connection, and for any silence after it.
    int connectTimeout = 30;
    // Seconds allowed for the whole exchange, redirects included.
    int readTimeout = 60;
    // Longest body accepted, after decompression.
    size_t maxResponseSize = 16 * 1024 * 1024;
    // Path of a DER certificate that a server's chain must lead to (empty
    // when the file was not found: nothing is trusted then); none for the
    // system's trusted certificates.
    std::optional<std::string> anchorCertificate;
    // Whether cookies are exchanged at all, and the stored ones offered.
    bool cookiesOn = false;
    std::vector<CookieEntry> cookies;
};

class HttpConnection
{
public:
    explicit HttpConnection(HttpConnectionSettings settings);

    const HttpConnectionSettings& getSettings() const { return _settings; }

    // True when the exchange completed, whatever the status code.
    bool perform(const HttpRequest& request, HttpTransferLoop& loop);

    // After a completed exchange: the final reply.
    int64_t getResponseCode() const { return _header.getStatusCode(); }
    const HttpReplyHeader& getHeader() const { return _header; }
    std::vector<char>& getResponseData() { return _body; }
    // The cookies the transfer held at its end (when cookies are on).
    const std::vector<CookieEntry>& getCookies() const { return _cookiesAfter; }

    // After a failed exchange: why.
    const std::string& getError() const { return _error; }

private:
    static size_t onHeaderLine(char* bytes, size_t size, size_t count, void* self);
    static size_t onBody(char* bytes, size_t size, size_t count, void* self);

    void configureLimits(CURL* transfer) const;
    void configureMethod(CURL* transfer, const HttpRequest& request) const;
    curl_slist* buildHeaderList(const HttpRequest& request) const;
    void configureTrust(CURL* transfer, std::string* pemAnchor, const std::string& url) const;
    void collectCookies(CURL* transfer);

    HttpConnectionSettings _settings;
    HttpReplyHeader _header;
    std::vector<char> _body;
    std::vector<CookieEntry> _cookiesAfter;
    std::string _error;
};

} // namespace ember::network
