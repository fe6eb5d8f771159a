/*
 * Manages the request's hold on its callback target and copies the body bytes.
 */
#include "ember/network/HttpRequest.h"

namespace ember::network {

HttpRequest::~HttpRequest()
{
    safeRelease(_target);
}

void HttpRequest::setRequestData(const char* data, size_t size)
{
    // A null pointer with any size gives an empty body.
    if (data == nullptr) size = 0;
    _requestData.assign(data, data + size);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    safeAssign(_target, target);
    _selector = selector;
}

} // namespace ember::network
