/*
 * Posts arena requests and sorts out what comes back. A request leaves through sendArenaRequest,
 * which turns down a bad base address before anything is created, and its answer arrives in
 * onArenaHttpResponse. From there control passes to handleArenaReply or handleArenaFailure, with
 * the request's tag telling the handler which request is meant.
 */
#include "game/arena/ArenaSender.h"

#include <cstdlib>
#include <string_view>

#include "ember/base/Log.h"
#include "ember/network/HttpClient.h"
#include "ember/platform/UserDefault.h"
#include "game/arena/ArenaReplies.h"
#include "game/model/GameData.h"
#include "server/protocol/Account.h"

std::string arenaFirstAddress()
{
    // A variable that is set but empty counts as unset, and the stored setting decides.
    if (const char* address = std::getenv(kArenaServerEnvironment); address && *address) return address;
    return ember::UserDefault::getInstance()->getStringForKey(kSettingArenaServer, kDefaultArenaServer);
}

bool sendArenaRequest(const std::string& base, const ranking::ArenaRequest& request)
{
    const std::string command(request.command);
    if (!ranking::isValidBaseAddress(base)) {
        ember::log("arena: \"%s\" is not sent: no server address to send it to", command.c_str());
        // No callback follows a false return, so a caller must not wait for a reply.
        return false;
    }
    auto* http = new ember::network::HttpRequest();
    http->setRequestType(ember::network::HttpRequest::Type::POST);
    http->setUrl(base + command);
    http->setTag(std::string(request.tag));
    http->setRequestData(request.body.data(), request.body.size());
    http->setResponseCallback(onArenaHttpResponse);
    ember::network::HttpClient::getInstance()->send(http);
    http->release();
    return true;
}

bool sendToArenaServer(const ranking::ArenaRequest& request)
{
    return sendArenaRequest(GameData::getInstance()->arenaServerAddress, request);
}

void onArenaHttpResponse(ember::network::HttpClient*, ember::network::HttpResponse* response)
{
    // Without a request there is no tag to report a failure under, so neither handler is called.
    if (!response || !response->getHttpRequest()) return;
    const std::string& tag = response->getHttpRequest()->getTag();
    if (!response->isSucceed()) {
        ember::log("arena: no reply to %s: %s", tag.c_str(), response->getErrorBuffer().c_str());
        return handleArenaFailure(tag);
    }
    // The HTTP client completes any status; only a success carries a reply.
    const auto status = response->getResponseCode();
    // A 204 passes here but has no body, so the next check turns it into a failure.
    if (status < 200 || status > 299) {
        ember::log("arena: the reply to %s has status %lld; dropped", tag.c_str(), static_cast<long long>(status));
        return handleArenaFailure(tag);
    }
    const std::vector<char>& body = response->getResponseData();
    if (body.empty()) {
        ember::log("arena: the reply to %s is empty; dropped", tag.c_str());
        return handleArenaFailure(tag);
    }
    if (body.size() > kMaxArenaReplyBytes) {
        ember::log("arena: the reply to %s holds %zu bytes, more than an arena reply can; dropped", tag.c_str(),
                   body.size());
        return handleArenaFailure(tag);
    }
    // The view points into the body without copying it: whatever must outlive this call has to be
    // copied.
    handleArenaReply(tag, std::string_view(body.data(), body.size()));
}
