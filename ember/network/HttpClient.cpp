/*
 * Runs HTTP requests one after another on a worker thread and delivers the replies on the main
 * thread. send() wraps a request in a response and queues it; the worker takes it, performs the
 * exchange, fills it in, moves it to the reply queue and asks the scheduler for one dispatch. Each
 * queue has its own mutex, and the certificate and cookie settings have theirs, because both
 * threads use them. Destruction stops and joins the worker before it releases whatever is left in
 * the queues.
 */
#include "ember/network/HttpClient.h"

#include <chrono>
#include <filesystem>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"
#include "ember/network/HttpConnection.h"
#include "ember/platform/FileUtils.h"

namespace ember::network {

namespace {

HttpClient* s_instance = nullptr;
// Numbers the clients, so a dispatch scheduled for a destroyed client is not run on its successor.
uint64_t s_lastGeneration = 0;

int64_t secondsSince1970()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Cuts at a character boundary, so a long UTF-8 text stays valid.
std::string cutToLength(const std::string& text, size_t maxLength)
{
    if (text.size() <= maxLength) return text;
    // text[length] is the first byte to be dropped; if it is a continuation byte, the cut would
    // split a character. "aé" has 3 bytes, so a limit of 2 backs up to 1 and keeps "a".
    size_t length = maxLength;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (s_instance == nullptr) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = s_instance;
    // Cleared before the delete, so a dispatch that runs later finds no client and does nothing.
    s_instance = nullptr;
    delete client;
}

HttpClient::HttpClient()
    : _generation(++s_lastGeneration)
    , _transfers(std::make_unique<HttpTransferLoop>())
{
    Director* director = Director::getInstance();
    _scheduler = director ? director->getScheduler() : nullptr;
    _eventDispatcher = director ? director->getEventDispatcher() : nullptr;
    // Both objects are retained because the worker and the destructor still use them later.
    if (_scheduler) _scheduler->retain();
    if (_eventDispatcher) {
        _eventDispatcher->retain();
        // The reset tears down the scheduler that carries the replies.
        _resetListener = _eventDispatcher->addCustomEventListener(Director::EVENT_RESET,
                                                                  [](EventCustom*) { destroyInstance(); });
        if (_resetListener) _resetListener->retain();
    }
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        // Set under the queue mutex, so the worker cannot test the flag, miss the change and then
        // sleep through the notification.
        _stopping = true;
    }
    _sleepCondition.notify_all();
    // Must come before join(), which waits for any exchange the worker is still in.
    _transfers->interrupt();
    // No thread exists if send() was never called. After the join no other thread touches the
    // queues or the jar, so the code below takes no locks.
    if (_worker.joinable()) _worker.join();

    // Undelivered replies go without their callbacks; releasing a response
    // drops the client's hold on its request.
    for (HttpResponse* response : _requestQueue) response->release();
    for (HttpResponse* response : _responseQueue) response->release();
    _requestQueue.clear();
    _responseQueue.clear();

    // Saved after the join, so cookies from the last exchange are included.
    if (_cookieJar) _cookieJar->saveToFile();

    if (_resetListener) {
        _eventDispatcher->removeEventListener(_resetListener);
        _resetListener->release();
    }
    safeRelease(_eventDispatcher);
    safeRelease(_scheduler);
}

void HttpClient::send(HttpRequest* request)
{
    // Comes before the null check, so send(nullptr) merely starts the worker.
    startWorkerThread();
    if (request == nullptr) return;

    // The response is made here, on the main thread, and holds the request
    // until the callback has run; the worker only fills it in.
    auto* response = new HttpResponse(request);
    // Raised before the response is queued; otherwise the worker could finish and lower the count
    // first.
    ++_underway;
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.push_back(response);
    }
    _sleepCondition.notify_one();
}

void HttpClient::startWorkerThread()
{
    if (!_worker.joinable()) _worker = std::thread(&HttpClient::networkThread, this);
}

void HttpClient::networkThread()
{
    for (;;) {
        HttpResponse* response = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The predicate covers spurious wake-ups and requests queued before the worker began
            // to wait.
            _sleepCondition.wait(lock, [this] { return _stopping || !_requestQueue.empty(); });
            // Stopping takes precedence over waiting requests, which stay queued for the
            // destructor to release.
            if (_stopping) return;
            response = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // Runs without the queue lock, so send() never waits for a transfer.
        processResponse(response);

        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.push_back(response);
        }
        // One dispatch per response: each delivers the oldest one.
        const uint64_t generation = _generation;
        // Without a scheduler the reply stays queued until the client is destroyed.
        if (_scheduler != nullptr) {
            // Captures the number instead of this, since the client may be gone by the time the
            // function runs.
            _scheduler->performFunctionInMainThread([generation] {
                if (s_instance && s_instance->_generation == generation) s_instance->dispatchResponseCallbacks();
            });
        }
        --_underway;
    }
}

// Takes a snapshot for one exchange, so a later change of certificate or cookie file applies from
// the next request on. The two locks are taken in turn and never held together.
HttpConnectionSettings HttpClient::settingsFor(const std::string& url)
{
    HttpConnectionSettings settings;
    settings.connectTimeout = _connectTimeout;
    settings.readTimeout = _readTimeout;
    settings.maxResponseSize = _maxResponseSize;
    {
        std::lock_guard<std::mutex> lock(_certificateMutex);
        // The name decides, not the path: a certificate that was not found still passes on its
        // empty path instead of leaving the setting at its default.
        if (!_certificateName.empty()) settings.anchorCertificate = _anchorPath;
    }
    {
        std::lock_guard<std::mutex> lock(_cookieMutex);
        if (_cookieJar) {
            settings.cookiesOn = true;
            settings.cookies = _cookieJar->findCookiesForUrl(url);
        }
    }
    return settings;
}

void HttpClient::processResponse(HttpResponse* response)
{
    const HttpRequest& request = *response->getHttpRequest();
    HttpConnection connection(settingsFor(request.getUrl()));
    // Copied before the exchange, so the jar is later given both the cookies sent and those held
    // afterwards.
    const std::vector<CookieEntry> sentCookies = connection.getSettings().cookies;

    if (!connection.perform(request, *_transfers)) {
        response->setSucceed(false);
        // Marks a failed exchange; the reason goes into the error buffer, and the cookie jar is
        // left alone.
        response->setResponseCode(-1);
        response->setErrorBuffer(cutToLength(connection.getError(), kMaxErrorLength));
        return;
    }

    if (connection.getSettings().cookiesOn) {
        std::lock_guard<std::mutex> lock(_cookieMutex);
        // Checked again because enableCookies() may have removed or replaced the jar during the
        // transfer.
        if (_cookieJar) _cookieJar->updateAfterExchange(sentCookies, connection.getCookies());
    }
    const std::string header = connection.getHeader().headerText();
    response->responseHeader().assign(header.begin(), header.end());
    response->responseData() = std::move(connection.getResponseData());
    response->setResponseCode(connection.getResponseCode());
    // The status code plays no part here: once perform() returns true, the response counts as
    // succeeded.
    response->setSucceed(true);
}

HttpResponse* HttpClient::takeFinishedResponse()
{
    std::lock_guard<std::mutex> lock(_responseQueueMutex);
    if (_responseQueue.empty()) return nullptr;
    HttpResponse* response = _responseQueue.front();
    _responseQueue.pop_front();
    return response;
}

void HttpClient::dispatchResponseCallbacks()
{
    // The queue lock is released before the callback runs, so the callback can send requests or
    // destroy the client.
    HttpResponse* response = takeFinishedResponse();
    if (response == nullptr) return;

    // Nothing of the client is touched after the callback, which may destroy it.
    HttpRequest* request = response->getHttpRequest();
    // A callback takes precedence over a target and selector; with neither, the response is just
    // released.
    if (request->getCallback()) {
        request->getCallback()(this, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(this, response);
    }
    response->release();
}

void HttpClient::enableCookies(const std::string& cookieFile)
{
    std::unique_ptr<HttpCookieJar> jar;
    // An empty name leaves jar null, which turns cookies off.
    if (!cookieFile.empty()) {
        jar = std::make_unique<HttpCookieJar>(cookieFile);
        jar->loadFromFile(secondsSince1970());
    }
    std::lock_guard<std::mutex> lock(_cookieMutex);
    if (_cookieJar) _cookieJar->saveToFile();
    _cookieJar = std::move(jar);
}

std::string HttpClient::getCookieFilename()
{
    std::lock_guard<std::mutex> lock(_cookieMutex);
    return _cookieJar ? _cookieJar->getFileName() : std::string();
}

void HttpClient::setSSLVerification(const std::string& certificateFile)
{
    std::string anchorPath;
    if (!certificateFile.empty()) {
        // The lookup uses the same name with another extension: "certs/ca.pem" is searched for as
        // "certs/ca.der".
        const std::string derName = std::filesystem::path(certificateFile).replace_extension(".der").string();
        anchorPath = FileUtils::getInstance()->fullPathForFilename(derName);
        if (anchorPath.empty()) log("HttpClient: certificate \"%s\" not found; https exchanges will fail", derName.c_str());
    }
    std::lock_guard<std::mutex> lock(_certificateMutex);
    // Name and path change under one lock, so the worker never pairs a new name with an old path.
    // The getter returns the name as given, not the resolved path.
    _certificateName = certificateFile;
    _anchorPath = anchorPath;
}

std::string HttpClient::getSSLVerification()
{
    std::lock_guard<std::mutex> lock(_certificateMutex);
    return _certificateName;
}

} // namespace ember::network
