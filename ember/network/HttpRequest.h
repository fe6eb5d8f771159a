// One HTTP request for the engine's client: filled on the main thread, handed
// to HttpClient::send, and read by the client's worker while it is performed.
// Do not change a request after sending it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "ember/base/Ref.h"

namespace ember::network {

class HttpClient;
class HttpResponse;

// The two forms of the reply callback; the function form wins when both are set.
using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);

// Converts a member function of a Ref-derived class into a SEL_HttpResponse.
template <class T>
SEL_HttpResponse httpresponse_selector(void (T::*method)(HttpClient*, HttpResponse*))
{
    static_assert(std::is_base_of_v<Ref, T>, "reply handlers belong to Ref-derived classes");
    return static_cast<SEL_HttpResponse>(method);
}

class HttpRequest : public Ref
{
public:
    // NONE is what a new request has; it is sent as a GET.
    enum class Type { GET, POST, PUT, DELETE, NONE };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    // The absolute address, UTF-8; only http and https are performed.
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // The body, sent for POST and PUT only; the bytes are copied.
    void setRequestData(const char* data, size_t size);
    const std::vector<char>& getRequestData() const { return _requestData; }

    // The caller's own label; the client never reads it.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // The member form retains `target` until the request is destroyed.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    // The caller's own pointer; the client never touches it.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Extra header lines, "Name: value", sent as given (a blank after the
    // colon stays part of the value). A line holding CR, LF or NUL, or whose
    // name is not a plain token, is left out: it could smuggle in a header.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _requestType = Type::NONE;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    ccHttpRequestCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace ember::network
