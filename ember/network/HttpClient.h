// The engine's asynchronous HTTP client. The main thread fills an HttpRequest
// and hands it to send(); one worker thread performs the queued requests one
// at a time, in the order sent; each reply comes back to the main thread
// through the scheduler, where the request's callback runs with the response,
// once per request and in the order of sending. A slow exchange delays every
// later one.
//
//     auto* request = new HttpRequest();
//     request->setRequestType(HttpRequest::Type::POST);
//     request->setUrl("https://example.org/command");
//     request->setRequestData(body.data(), body.size());
//     request->setResponseCallback([](HttpClient*, HttpResponse* response) { ... });
//     HttpClient::getInstance()->send(request);
//     request->release(); // the client holds it until the callback has run
//
// A status outside 200-299 still completes the exchange: the response
// succeeds and carries the code, the header text and the body. A transport
// failure (refused, unreachable, time-out, refused certificate, malformed or
// oversized reply, redirect to another scheme) gives a response that did not
// succeed, with code -1 and the reason in its error text.
//
// The client lives until destroyInstance, which the director's reset also
// calls (through its reset event, so once the event dispatcher is enabled,
// as setting the GL view does): the worker ends (a running exchange is
// cancelled) and requests not yet answered are dropped without their
// callbacks.
//
// Everything here is for the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ember/network/HttpCookieJar.h"
#include "ember/network/HttpRequest.h"
#include "ember/network/HttpResponse.h"

namespace ember {
class EventDispatcher;
class EventListenerCustom;
class Scheduler;
} // namespace ember

namespace ember::network {

class HttpTransferLoop;
struct HttpConnectionSettings;

class HttpClient
{
public:
    static constexpr int kDefaultConnectTimeout = 30;
    static constexpr int kDefaultReadTimeout = 60;
    static constexpr size_t kDefaultMaxResponseSize = 16 * 1024 * 1024;
    // Error texts are cut to this many bytes.
    static constexpr size_t kMaxErrorLength = 255;

    // Created on first call, after the director exists (its scheduler carries
    // the replies back).
    static HttpClient* getInstance();
    // Ends the worker and drops undelivered replies; saves the cookies when
    // they are on. Safe when there is no client.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request (a null one is ignored), starting the worker on the
    // first call. The client holds the request until its callback has run.
    void send(HttpRequest* request);

    // Requests sent whose exchange the worker has not finished yet. Once a
    // request leaves this count its callback waits on the scheduler and runs
    // in its next tick: whoever drives the clock (a test, a tool taking
    // pictures) can wait for the network instead of for a time.
    size_t exchangesUnderway() const { return _underway; }

    // Seconds allowed to connect, and for any silence after that.
    void setConnectTimeout(int seconds) { _connectTimeout = seconds; }
    int getConnectTimeout() const { return _connectTimeout; }
    // Seconds allowed for a whole exchange.
    void setReadTimeout(int seconds) { _readTimeout = seconds; }
    int getReadTimeout() const { return _readTimeout; }
    // A longer reply body fails the exchange.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    // Turns cookies on, stored in `cookieFile` (read now, written when the
    // client is destroyed); an empty name turns them off. Off by default:
    // then no cookie is sent, stored or written.
    void enableCookies(const std::string& cookieFile);
    std::string getCookieFilename();

    // Makes one certificate the only trusted anchor for https: the DER file
    // named like `certificateFile` with its last extension replaced by
    // ".der", found through the resource search paths. A missing file fails
    // every https exchange. Empty restores the system's certificates.
    void setSSLVerification(const std::string& certificateFile);
    std::string getSSLVerification();

private:
    HttpClient();
    ~HttpClient();

    void startWorkerThread();
    void networkThread();
    void processResponse(HttpResponse* response);
    void dispatchResponseCallbacks();
    HttpResponse* takeFinishedResponse();
    HttpConnectionSettings settingsFor(const std::string& url);

    std::atomic<int> _connectTimeout{kDefaultConnectTimeout};
    std::atomic<int> _readTimeout{kDefaultReadTimeout};
    std::atomic<size_t> _maxResponseSize{kDefaultMaxResponseSize};

    // Replies of an earlier client still queued in the scheduler find a
    // different number and are dropped.
    uint64_t _generation;
    Scheduler* _scheduler = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventListenerCustom* _resetListener = nullptr;

    // Each queue has its own lock, and no code holds two locks at once. A
    // queued response already holds its request; the worker only fills it,
    // so reference counts change on the main thread alone.
    std::mutex _requestQueueMutex;
    std::condition_variable _sleepCondition;
    std::deque<HttpResponse*> _requestQueue;
    bool _stopping = false;

    std::atomic<size_t> _underway{0};

    std::mutex _responseQueueMutex;
    std::deque<HttpResponse*> _responseQueue;

    std::mutex _cookieMutex;
    std::unique_ptr<HttpCookieJar> _cookieJar;

    std::mutex _certificateMutex;
    std::string _certificateName;
    std::string _anchorPath;

    std::unique_ptr<HttpTransferLoop> _transfers;
    std::thread _worker;
};

} // namespace ember::network
