#include "ember/network/HttpConnection.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "ember/base/Base64.h"
#include "ember/base/Log.h"
#include "ember/network/HttpText.h"

namespace ember::network {

namespace {

constexpr long kMaxRedirects = 10;
constexpr const char* kWebProtocols = "http,https";

// curl_global_init is not thread-safe; the first client is made on the main
// thread, before any worker runs.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The DER certificate as the PEM text curl takes; empty when unreadable.
std::string readDerAsPem(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (der.empty()) return {};
    const std::string base64 = base64Encode(reinterpret_cast<const unsigned char*>(der.data()), der.size());
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (size_t i = 0; i < base64.size(); i += 64) pem.append(base64, i, 64).push_back('\n');
    return pem + "-----END CERTIFICATE-----\n";
}

// A request header line is sent as given, unless it could smuggle in
// another header or is no header at all.
bool isSendableHeader(const std::string& line)
{
    const size_t colon = line.find(':');
    return colon != std::string::npos && http::isToken(std::string_view(line).substr(0, colon))
           && line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

} // namespace

HttpTransferLoop::HttpTransferLoop()
{
    initCurlOnce();
    _multi = curl_multi_init();
}

HttpTransferLoop::~HttpTransferLoop()
{
    if (_multi) curl_multi_cleanup(_multi);
}

CURLcode HttpTransferLoop::run(CURL* transfer)
{
    if (_multi == nullptr) return CURLE_OUT_OF_MEMORY;
    if (_interrupted) return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(_multi, transfer) != CURLM_OK) return CURLE_FAILED_INIT;

    // curl's own time-outs end every transfer; the poll wakes at least once a
    // second to let it check them.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!_interrupted) {
        int running = 0;
        if (curl_multi_perform(_multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            result = CURLE_RECV_ERROR;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == transfer) result = message->data.result;
            }
            break;
        }
        if (curl_multi_poll(_multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(_multi, transfer);
    return result;
}

void HttpTransferLoop::interrupt()
{
    _interrupted = true;
    if (_multi) curl_multi_wakeup(_multi);
}

HttpConnection::HttpConnection(HttpConnectionSettings settings)
    : _settings(std::move(settings))
{
}

bool HttpConnection::perform(const HttpRequest& request, HttpTransferLoop& loop)
{
    CURL* transfer = curl_easy_init();
    if (transfer == nullptr) {
        _error = "cannot create a transfer";
        return false;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(transfer, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(transfer, CURLOPT_NOSIGNAL, 1L);
    // An interrupted transfer leaves a name lookup that has not answered to
    // finish on its own, rather than wait for it: a dead name server would
    // otherwise hold the client's shutdown, and the game's exit, for as
    // long as the lookup's own time-out.
    curl_easy_setopt(transfer, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(transfer, CURLOPT_URL, request.getUrl().c_str());
    curl_easy_setopt(transfer, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(transfer, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(transfer, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(transfer, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(transfer, CURLOPT_ACCEPT_ENCODING, "");
    configureLimits(transfer);
    curl_easy_setopt(transfer, CURLOPT_HEADERFUNCTION, &HttpConnection::onHeaderLine);
    curl_easy_setopt(transfer, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(transfer, CURLOPT_WRITEFUNCTION, &HttpConnection::onBody);
    curl_easy_setopt(transfer, CURLOPT_WRITEDATA, this);

    configureMethod(transfer, request);
    curl_slist* headers = buildHeaderList(request);
    curl_easy_setopt(transfer, CURLOPT_HTTPHEADER, headers);
    std::string pemAnchor;
    configureTrust(transfer, &pemAnchor, request.getUrl());

    if (_settings.cookiesOn) {
        curl_easy_setopt(transfer, CURLOPT_COOKIEFILE, "");
        for (const CookieEntry& cookie : _settings.cookies)
            curl_easy_setopt(transfer, CURLOPT_COOKIELIST, HttpCookieJar::formatLine(cookie).c_str());
    }

    const CURLcode result = loop.run(transfer);
    // An error of our own (a malformed or oversized reply) says more than
    // curl's "failed writing received data".
    if (_error.empty() && result != CURLE_OK) {
        _error = curlError[0] != '\0' ? curlError : curl_easy_strerror(result);
        if (result == CURLE_ABORTED_BY_CALLBACK) _error = "cancelled: the HTTP client is shutting down";
    }
    if (_error.empty() && !_header.isComplete()) _error = "the reply ended before its header";
    if (_error.empty() && _settings.cookiesOn) collectCookies(transfer);

    curl_easy_cleanup(transfer);
    curl_slist_free_all(headers);
    if (!_error.empty()) _body.clear();
    return _error.empty();
}

void HttpConnection::configureLimits(CURL* transfer) const
{
    // Silence longer than the connect time-out ends the exchange, and so
    // does the read time-out for the whole of it: a server that sends a
    // byte now and then cannot hold the worker forever. A zero would mean
    // "no limit" to curl.
    const long connectTimeout = std::max(1, _settings.connectTimeout);
    curl_easy_setopt(transfer, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(transfer, CURLOPT_LOW_SPEED_TIME, connectTimeout);
    curl_easy_setopt(transfer, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, _settings.readTimeout)));
    // Refuses a declared length at once; onBody checks the rest.
    curl_easy_setopt(transfer, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_settings.maxResponseSize));
}

void HttpConnection::configureMethod(CURL* transfer, const HttpRequest& request) const
{
    using Type = HttpRequest::Type;
    const Type type = request.getRequestType();
    if (type == Type::POST || type == Type::PUT) {
        // A body is always given, so curl never reads one from elsewhere.
        const std::vector<char>& data = request.getRequestData();
        curl_easy_setopt(transfer, CURLOPT_POST, 1L);
        curl_easy_setopt(transfer, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        curl_easy_setopt(transfer, CURLOPT_POSTFIELDS, data.empty() ? "" : data.data());
        if (type == Type::PUT) curl_easy_setopt(transfer, CURLOPT_CUSTOMREQUEST, "PUT");
        return;
    }
    curl_easy_setopt(transfer, CURLOPT_HTTPGET, 1L);
    if (type == Type::DELETE) curl_easy_setopt(transfer, CURLOPT_CUSTOMREQUEST, "DELETE");
}

curl_slist* HttpConnection::buildHeaderList(const HttpRequest& request) const
{
    curl_slist* list = nullptr;
    bool hasExpect = false;
    for (const std::string& line : request.getHeaders()) {
        if (!isSendableHeader(line)) {
            log("HttpClient: header line left out of the request to %s: not a single \"Name: value\" line",
                request.getUrl().c_str());
            continue;
        }
        const size_t colon = line.find(':');
        hasExpect = hasExpect || http::equalsIgnoringCase(std::string_view(line).substr(0, colon), "Expect");
        // curl reads "Name:" as "drop this header"; "Name;" sends it empty.
        const bool emptyValue = line.find_first_not_of(" \t", colon + 1) == std::string::npos;
        const std::string sent = emptyValue ? line.substr(0, colon) + ";" : line;
        if (curl_slist* longer = curl_slist_append(list, sent.c_str())) list = longer;
    }
    // Bodies go out at once, without waiting for a "100 Continue".
    if (!hasExpect) {
        if (curl_slist* longer = curl_slist_append(list, "Expect:")) list = longer;
    }
    return list;
}

void HttpConnection::configureTrust(CURL* transfer, std::string* pemAnchor, const std::string& url) const
{
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_settings.anchorCertificate) return;

    // The one certificate replaces the system's: a chain that leads anywhere
    // else is refused. Without a readable file nothing is trusted, so every
    // https exchange fails while plain http is unaffected.
    curl_easy_setopt(transfer, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(transfer, CURLOPT_CAINFO, nullptr);
    *pemAnchor = readDerAsPem(*_settings.anchorCertificate);
    if (pemAnchor->empty()) {
        if (http::equalsIgnoringCase(std::string_view(url).substr(0, 6), "https:"))
            log("HttpClient: cannot read the certificate \"%s\"; %s cannot be verified",
                _settings.anchorCertificate->c_str(), url.c_str());
        return;
    }
    curl_blob blob{pemAnchor->data(), pemAnchor->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(transfer, CURLOPT_CAINFO_BLOB, &blob);
}

void HttpConnection::collectCookies(CURL* transfer)
{
    curl_slist* lines = nullptr;
    if (curl_easy_getinfo(transfer, CURLINFO_COOKIELIST, &lines) != CURLE_OK) return;
    for (curl_slist* line = lines; line != nullptr; line = line->next) {
        if (std::optional<CookieEntry> cookie = HttpCookieJar::parseLine(line->data)) {
            _cookiesAfter.push_back(std::move(*cookie));
        }
    }
    curl_slist_free_all(lines);
}

size_t HttpConnection::onHeaderLine(char* bytes, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpConnection*>(self);
    const size_t length = size * count;
    switch (connection->_header.addLine(std::string_view(bytes, length))) {
    case HttpReplyHeader::Line::STATUS:
        // Each reply of a redirect chain, and each interim reply, starts over.
        connection->_body.clear();
        break;
    case HttpReplyHeader::Line::MALFORMED:
        connection->_error = connection->_header.error();
        return 0;
    default:
        break;
    }
    return length;
}

size_t HttpConnection::onBody(char* bytes, size_t size, size_t count, void* self)
{
    auto* connection = static_cast<HttpConnection*>(self);
    const size_t length = size * count;
    if (connection->_body.size() + length > connection->_settings.maxResponseSize) {
        connection->_error = "reply body larger than " + std::to_string(connection->_settings.maxResponseSize)
                             + " bytes";
        return 0;
    }
    connection->_body.insert(connection->_body.end(), bytes, bytes + length);
    return length;
}

} // namespace ember::network
