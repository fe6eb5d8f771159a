// The outcome of one HttpRequest, handed to the request's callback on the
// main thread. It holds its request until it is destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ember/base/Ref.h"
#include "ember/network/HttpRequest.h"

namespace ember::network {

class HttpResponse : public Ref
{
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }

    // True when the exchange completed, whatever its status code; false on
    // a transport failure (refused, time-out, refused certificate, malformed
    // or oversized reply), which also leaves the body and header text empty.
    bool isSucceed() const { return _succeeded; }
    void setSucceed(bool succeeded) { _succeeded = succeeded; }

    // The status code, or -1 when the exchange failed.
    int64_t getResponseCode() const { return _responseCode; }
    void setResponseCode(int64_t code) { _responseCode = code; }

    // The body as received (decoded when the server compressed it).
    const std::vector<char>& getResponseData() const { return _responseData; }
    std::vector<char>& responseData() { return _responseData; }

    // "HTTP/1.1 <code> <status text>" and one "Name: value" line per header
    // field of the final reply, joined by "\n", without a trailing newline.
    const std::vector<char>& getResponseHeader() const { return _responseHeader; }
    std::vector<char>& responseHeader() { return _responseHeader; }

    // Why the exchange failed; empty on success.
    const std::string& getErrorBuffer() const { return _errorBuffer; }
    void setErrorBuffer(const std::string& error) { _errorBuffer = error; }

private:
    HttpRequest* _request;
    bool _succeeded = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = -1;
    std::string _errorBuffer;
};

} // namespace ember::network
