/*
 * Retains the request for the response's lifetime, so callbacks can still read it.
 */
#include "ember/network/HttpResponse.h"

namespace ember::network {

HttpResponse::HttpResponse(HttpRequest* request)
    : _request(request)
{
    if (_request) _request->retain();
}

HttpResponse::~HttpResponse()
{
    safeRelease(_request);
}

} // namespace ember::network
