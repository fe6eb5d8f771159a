/*
 * Maps resolved file paths or caller-given keys to textures, loading files either at once or
 * through a loader thread. An asynchronous request stays listed in _asyncStructQueue until it is
 * answered, while _requestQueue carries it to the loader and _responseQueue carries it back
 * decoded. A scheduled step on the main thread then uploads it within a byte budget, caches the
 * texture and runs the callback. The mutexes guard the two hand-over queues, the quit flag and the
 * decoded count; the texture map, _uploading and the request counts belong to the main thread and
 * have no lock.
 */
#include "ember/renderer/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <system_error>

#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"
#include "ember/math/Geometry.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/NinePatchImageParser.h"
#include "ember/renderer/RenderHost.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureCacheUpload.h"

namespace ember {

// Appended to the whole name, extension included: the alpha picture of "a.pkm" is looked for as
// "a.pkm@alpha".
const std::string TextureCache::ETC1_ALPHA_SUFFIX = "@alpha";

// One asynchronous request, owned by the cache from request to callback.
// The loader thread writes the images, the success flag and the upload's
// pixels between taking the request and queueing its response; the main
// thread reads them only after taking the response, and alone touches the
// callback, the upload's progress and whether the result is cached.
struct TextureCache::AsyncStruct
{
    AsyncStruct(std::string path, Callback done, Texture2D::PixelFormat format)
        : filename(std::move(path)), callback(std::move(done)), pixelFormat(format)
    {
    }
    AsyncStruct(const AsyncStruct&) = delete;
    AsyncStruct& operator=(const AsyncStruct&) = delete;

    const std::string filename;
    // Empty when the caller gave none or has unbound it. The load still runs to its end and the
    // texture is still cached.
    Callback callback;
    Image image;
    Image imageAlpha;
    const Texture2D::PixelFormat pixelFormat;
    bool loadSuccess = false;
    // Uncompressed single-level pictures go to GL in bands of rows, their
    // pixels converted by the loader; the others (compressed, several
    // levels) upload whole and have no pixels here.
    TextureCacheUpload upload;
    // False once the key was removed while the load was under way: the
    // texture then goes to the callback only.
    bool cacheWhenDone = true;
};

namespace {

std::string fullPathOf(const std::string& name)
{
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(name) : std::string();
}

bool fileExists(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    return files && !path.empty() && files->isFileExist(path);
}

// The upload's next step, adding the bytes of a storage it makes to `made`.
TextureCacheUpload::Progress advanceUpload(TextureCacheUpload& upload, const Image& image, std::size_t* budget,
                                           bool freshFrame, std::size_t* made)
{
    // Storage is made at most once per upload, so comparing hasStorage before and after the step
    // counts its bytes once: a picture of 4096 bytes adds 4096 in the step that makes the storage
    // and nothing in the later ones. The clamp to 0 keeps a negative length from becoming a huge
    // unsigned number.
    const bool hadStorage = upload.hasStorage();
    const auto progress = upload.advance(image, budget, freshFrame);
    if (!hadStorage && upload.hasStorage())
        *made += std::size_t(std::max<std::int64_t>(image.getDataLen(), 0));
    return progress;
}

} // namespace

TextureCache::TextureCache()
{
    _textures.max_load_factor(1.0f);
}

// The loader is joined first, because it writes into requests that are deleted right after. The
// step is unscheduled next so that the scheduler no longer calls into this object. Requests still
// open are dropped without running their callbacks.
TextureCache::~TextureCache()
{
    waitForQuit();
    stopAsyncStep();
    // Every request, whichever queue it was last in, is in this one.
    for (AsyncStruct* request : _asyncStructQueue)
        delete request;
    _asyncStructQueue.clear();
    _uploading = nullptr;
    _requestQueue.clear();
    _responseQueue.clear();
    removeAllTextures();
}

std::string TextureCache::getDescription() const
{
    char text[128];
    std::snprintf(text, sizeof text, "<TextureCache | Number of textures = %d>", int(_textures.size()));
    return text;
}

// --- synchronous loads --------------------------------------------------------

Texture2D* TextureCache::addImage(const std::string& filePath)
{
    // The resolved path is the key, so different names for one file share one texture. An entry
    // holding a null texture counts as a miss and is overwritten below.
    const std::string key = fullPathOf(filePath);
    if (key.empty()) {
        log("TextureCache: cannot find image \"%s\"", filePath.c_str());
        return nullptr;
    }
    if (const auto cached = _textures.find(key); cached != _textures.end() && cached->second)
        return cached->second;

    auto* image = new (std::nothrow) Image();
    if (!image)
        return nullptr;
    if (!image->initWithImageFile(key)) {
        log("TextureCache: cannot load image \"%s\"", key.c_str());
        image->release();
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        log("TextureCache: cannot make a texture of \"%s\"", key.c_str());
        if (texture)
            texture->release();
        image->release();
        return nullptr;
    }
    // The map takes over the creation reference, so there is no retain here. The caller gets a
    // borrowed pointer and must retain the texture if it has to outlive its removal from the
    // cache.
    _textures[key] = texture;

    if (image->getFileType() == Image::Format::ETC && !ETC1_ALPHA_SUFFIX.empty()) {
        const std::string alphaName = filePath + ETC1_ALPHA_SUFFIX;
        // The alpha picture is optional: if it is absent, unreadable or cannot become a texture,
        // the colour texture is still cached and returned, just without alpha.
        if (fileExists(alphaName)) {
            auto* alphaImage = new (std::nothrow) Image();
            if (alphaImage && alphaImage->initWithImageFile(alphaName)) {
                auto* alphaTexture = new (std::nothrow) Texture2D();
                if (alphaTexture && alphaTexture->initWithImage(alphaImage))
                    texture->setAlphaTexture(alphaTexture);
                else
                    log("TextureCache: cannot make the alpha texture \"%s\"", alphaName.c_str());
                if (alphaTexture)
                    alphaTexture->release();
            }
            if (alphaImage)
                alphaImage->release();
        }
    }

    parseNinePatchImage(image, texture, filePath);
    image->release();
    return texture;
}

// The key is used exactly as given, with no path lookup. An existing entry wins and the image is
// then ignored, so passing a null image with a known key acts as a plain lookup.
Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    if (const auto cached = _textures.find(key); cached != _textures.end())
        return cached->second;
    if (!image)
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        log("TextureCache: cannot make a texture for \"%s\"", key.c_str());
        if (texture)
            texture->release();
        return nullptr;
    }
    _textures[key] = texture;
    return texture;
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    if (!NinePatchImageParser::isNinePatchImage(path))
        return;
    // The parser reads alpha at RGBA8888 offsets; other layouts would give
    // meaningless insets.
    if (image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888) {
        log("TextureCache: nine-patch image \"%s\" has no RGBA8888 pixels; its cap insets are not read",
            path.c_str());
        return;
    }
    NinePatchImageParser parser(image, Rect(0.0f, 0.0f, float(image->getWidth()), float(image->getHeight())),
                                false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

// --- asynchronous loads -------------------------------------------------------

void TextureCache::addImageAsync(const std::string& filePath, const Callback& callback)
{
    // The callback runs inside this call when the texture is cached or the request cannot be
    // started, and from a later step otherwise. Callers must be ready for both orders.
    const std::string key = fullPathOf(filePath);
    if (const auto cached = _textures.find(key); cached != _textures.end() && cached->second) {
        if (callback)
            callback(cached->second);
        return;
    }
    if (!fileExists(key)) {
        log("TextureCache: cannot find image \"%s\"", filePath.c_str());
        if (callback)
            callback(nullptr);
        return;
    }

    // The loaded images are handed over in the frame's scheduler.
    RenderHost* host = RenderHost::get();
    Scheduler* scheduler = host ? host->getScheduler() : nullptr;
    if (!scheduler) {
        log("TextureCache: no scheduler to finish loads in; \"%s\" is not loaded", filePath.c_str());
        if (callback)
            callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        {
            // The flag is still true if an earlier loader was stopped by waitForQuit. It has to be
            // cleared before the new thread starts, or the thread would leave its loop at once.
            std::lock_guard<std::mutex> lock(_requestMutex);
            _needQuit = false;
        }
        try {
            _loadingThread = std::make_unique<std::thread>(&TextureCache::loadImage, this);
        } catch (const std::system_error& error) {
            // Nothing has been counted, queued or scheduled yet, so returning here leaves no
            // half-made request. _loadingThread is still null and the next request tries to start
            // the thread again.
            log("TextureCache: cannot start the loader thread (%s); \"%s\" is not loaded", error.what(),
                filePath.c_str());
            if (callback)
                callback(nullptr);
            return;
        }
    }

    // The step is scheduled only on the change from 0 to 1 open requests and unscheduled when the
    // count is back at 0, so it is registered once however many loads overlap.
    if (_asyncRefCount == 0) {
        safeAssign(_stepScheduler, scheduler);
        scheduler->scheduleSelectorWithInterval(schedule_selector(&TextureCache::addImageAsyncCallBack), this, 0.0f,
                                                false);
    }
    ++_asyncRefCount;

    // The default pixel format is read here, on the main thread, and fixed in the request.
    // Changing the default later does not affect loads already under way, and the loader never
    // reads the shared setting.
    auto* request = new AsyncStruct(key, callback, Texture2D::getDefaultAlphaPixelFormat());
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    // Running total of requests given to the loader, never lowered; waitUntilDecoded compares it
    // with _decoded.
    ++_handedToLoader;
    // The loader checks the queue under the mutex before it sleeps, so a notification sent while
    // it is busy decoding is not lost: it finds the request on its next round.
    _sleepCondition.notify_one();
}

// Clears the callback of every open request for this path, not just the latest one. The loads
// themselves go on.
void TextureCache::unbindImageAsync(const std::string& filePath)
{
    if (_asyncStructQueue.empty())
        return;
    const std::string key = fullPathOf(filePath);
    for (AsyncStruct* request : _asyncStructQueue) {
        if (request->filename == key)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncStruct* request : _asyncStructQueue)
        request->callback = nullptr;
}

// Body of the loader thread. It takes one request at a time and decodes with no lock held, so the
// main thread can queue more meanwhile. The quit flag is tested before the queue, so on quitting
// the requests still waiting stay undone; the destructor deletes them through _asyncStructQueue.
void TextureCache::loadImage()
{
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            if (_needQuit)
                break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        if (request->loadSuccess)
            request->upload.convert(request->image, request->pixelFormat);
        if (request->loadSuccess && request->image.getFileType() == Image::Format::ETC &&
            !ETC1_ALPHA_SUFFIX.empty()) {
            const std::string alphaName = request->filename + ETC1_ALPHA_SUFFIX;
            if (fileExists(alphaName))
                request->imageAlpha.initWithImageFileThreadSafe(alphaName);
        }

        {
            // Queued only after the last write to the request. Taking the same mutex on the main
            // thread makes those writes visible there, and from here on the loader must not touch
            // the request. Failed loads are queued and counted too, so each one gets its answer.
            std::lock_guard<std::mutex> lock(_responseMutex);
            _responseQueue.push_back(request);
            ++_decoded;
        }
        _decodedCondition.notify_all();
    }
}

// Blocks the main thread until the loader has finished all requests handed over so far, failed
// ones included: with 3 handed over and 2 decoded it waits for the third. No textures are made and
// no callbacks run here; that is left to the next steps.
void TextureCache::waitUntilDecoded()
{
    if (!_loadingThread)
        return;
    std::unique_lock<std::mutex> lock(_responseMutex);
    _decodedCondition.wait(lock, [this] { return _decoded >= _handedToLoader; });
}

void TextureCache::addImageAsyncCallBack(float /*dt*/)
{
    // A budget of 0 bytes per frame means no limit: the loop then ends when the response queue is
    // empty or an upload has to be continued later.
    const std::size_t wholeBudget =
        _uploadBytesPerFrame ? _uploadBytesPerFrame : std::numeric_limits<std::size_t>::max();
    std::size_t budget = wholeBudget;
    while (budget > 0) {
        // An upload left unfinished by an earlier step is resumed before a new response is taken,
        // which keeps the answers in request order.
        AsyncStruct* request = _uploading;
        _uploading = nullptr;
        if (!request) {
            std::lock_guard<std::mutex> lock(_responseMutex);
            if (_responseQueue.empty())
                break;
            request = _responseQueue.front();
            _responseQueue.pop_front();
        }

        Texture2D* texture = nullptr;
        if (const auto cached = _textures.find(request->filename); cached != _textures.end() && cached->second) {
            // Loaded meanwhile (a synchronous load): what went up of this
            // one is dropped with the request.
            texture = cached->second;
        } else if (request->loadSuccess && request->upload.hasPixels()) {
            if (request->upload.storageExceeds(request->image, budget)) {
                // A frame of its own: this one's if nothing went yet and
                // nothing heavy comes later in it.
                _uploading = request;
                if (budget == wholeBudget)
                    makeStorageAtPassEnd(request);
                break;
            }
            // An untouched budget tells the upload that nothing of the cache's has gone up in this
            // step yet. Going means rows are left: the request is parked in _uploading and the
            // next step carries on with it.
            const auto progress =
                advanceUpload(request->upload, request->image, &budget, budget == wholeBudget, &_storageBytesMade);
            if (progress == TextureCacheUpload::Progress::Going) {
                _uploading = request;
                break;
            }
            texture = finishUpload(request, request->upload.takeTexture());
        } else if (request->loadSuccess) {
            // This kind cannot be split, so it goes up even when it is larger than what is left.
            // The subtraction is capped to avoid wrapping below zero: with 300000 bytes left and a
            // picture of 500000, the budget becomes 0 and the loop ends.
            const std::int64_t bytes = request->image.getDataLen();
            texture = new (std::nothrow) Texture2D();
            if (texture && texture->initWithImage(&request->image, request->pixelFormat)) {
                _storageBytesMade += std::size_t(std::max<std::int64_t>(bytes, 0));
                texture = finishUpload(request, texture);
            } else {
                log("TextureCache: cannot make a texture of \"%s\"", request->filename.c_str());
                if (texture)
                    texture->release();
                texture = nullptr;
            }
            budget -= std::min<std::size_t>(budget, std::size_t(std::max<std::int64_t>(bytes, 0)));
        } else {
            log("TextureCache: cannot load image \"%s\"", request->filename.c_str());
        }
        // Reached by successes and failures alike; after a failure texture is null and the
        // callback receives that.
        answer(request, texture);
    }

    if (_asyncRefCount == 0)
        stopAsyncStep();
}

void TextureCache::makeStorageAtPassEnd(AsyncStruct* request)
{
    // What runs at the end of the pass runs after every update and timer of
    // it: a scene a timer builds after this step is known by then.
    retain();
    _stepScheduler->performFunctionInMainThread([this, request] {
        // _uploading is compared first because the captured pointer may be read only while that
        // request is still the parked one. The upload is also skipped if its storage exists by now
        // or the key has gained an entry. The retain above keeps the cache alive until this has
        // run.
        const bool stillWanted = _uploading == request && !request->upload.hasStorage() &&
                                 _textures.find(request->filename) == _textures.end();
        if (stillWanted && !(_frameIsHeavy && _frameIsHeavy())) {
            // Nothing else of the cache's goes in this frame: no budget left
            // for rows. A failure is answered by the next step.
            std::size_t budget = 0;
            advanceUpload(request->upload, request->image, &budget, true, &_storageBytesMade);
        }
        release();
    });
}

Texture2D* TextureCache::finishUpload(AsyncStruct* request, Texture2D* texture)
{
    if (!texture)
        return nullptr;
    parseNinePatchImage(&request->image, texture, request->filename);
    // The caller's reference lasts the frame; the cache keeps the creation
    // one unless the key was removed meanwhile.
    if (request->cacheWhenDone) {
        // A new texture has one reference. When cached it gets a second, and the autorelease later
        // takes one away, leaving the cache's own. When not cached, the autorelease drops the last
        // one, so the callback must retain the texture to keep it.
        _textures[request->filename] = texture;
        texture->retain();
    }
    texture->autorelease();
    if (request->imageAlpha.getFileType() == Image::Format::ETC) {
        auto* alphaTexture = new (std::nothrow) Texture2D();
        if (alphaTexture && alphaTexture->initWithImage(&request->imageAlpha, request->pixelFormat))
            texture->setAlphaTexture(alphaTexture);
        if (alphaTexture)
            alphaTexture->release();
    }
    return texture;
}

void TextureCache::answer(AsyncStruct* request, Texture2D* texture)
{
    // One loader answers in request order, so this is the first entry.
    const auto entry = std::find(_asyncStructQueue.begin(), _asyncStructQueue.end(), request);
    // Removed from the list before the callback runs. Otherwise an unbind call made inside the
    // callback would clear the very function object being executed.
    if (entry != _asyncStructQueue.end())
        _asyncStructQueue.erase(entry);
    // The callback may issue or unbind requests; the count is taken after
    // it so that the step stays scheduled through it.
    if (request->callback)
        request->callback(texture);
    delete request;
    // With one request open, a callback that issues another raises the count to 2 and this brings
    // it to 1, so the step is neither scheduled twice nor stopped.
    --_asyncRefCount;
}

void TextureCache::stopAsyncStep()
{
    if (!_stepScheduler)
        return;
    _stepScheduler->unscheduleSelector(schedule_selector(&TextureCache::addImageAsyncCallBack), this);
    safeRelease(_stepScheduler);
}

// Sets the flag under the mutex so that the loader cannot miss it between its test and its sleep,
// then joins. The wait lasts until the picture being decoded is done. Does nothing without a
// thread, so repeated calls are harmless.
void TextureCache::waitForQuit()
{
    if (!_loadingThread)
        return;
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    if (_loadingThread->joinable())
        _loadingThread->join();
    _loadingThread.reset();
}

// --- lookup and removal -------------------------------------------------------

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    // The key is tried as written first, which finds textures stored under a caller's own key and
    // saves the path lookup for full paths.
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(fullPathOf(key));
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    // A load of the key under way would cache it again as it lands.
    if (!_asyncStructQueue.empty()) {
        const std::string fullPath = fullPathOf(key);
        for (AsyncStruct* request : _asyncStructQueue) {
            if (request->filename == key || request->filename == fullPath)
                request->cacheWhenDone = false;
        }
    }
    auto found = _textures.find(key);
    if (found == _textures.end())
        found = _textures.find(fullPathOf(key));
    if (found == _textures.end())
        return;
    Texture2D* texture = found->second;
    _textures.erase(found);
    if (texture)
        texture->release();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = _textures.begin(); it != _textures.end();) {
        Texture2D* texture = it->second;
        // A count of 1 means the cache holds the sole reference. A texture delivered by a load in
        // this frame still has its pending autorelease and so survives this call.
        if (texture && texture->getReferenceCount() == 1) {
            it = _textures.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures()
{
    // The map is emptied before the first release, so code run by a texture's destruction sees an
    // empty cache and cannot disturb this loop.
    std::unordered_map<std::string, Texture2D*> textures;
    textures.swap(_textures);
    for (auto& [key, texture] : textures) {
        if (texture)
            texture->release();
    }
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    for (const auto& [key, cached] : _textures) {
        if (cached == texture)
            return key;
    }
    return {};
}

std::vector<std::string> TextureCache::getTextureKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(_textures.size());
    for (const auto& [key, texture] : _textures) {
        if (texture) keys.push_back(key);
    }
    // The map has no defined order; sorting gives the same list for the same contents.
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string TextureCache::getCachedTextureInfo() const
{
    constexpr std::size_t kLineBuffer = 4096;
    char line[kLineBuffer];
    std::string report;
    unsigned long totalBytes = 0;
    for (const auto& [key, texture] : _textures) {
        if (!texture)
            continue;
        const unsigned long bpp = texture->getBitsPerPixel();
        // Computed from size and depth, not asked of GL: 256 x 256 at 32 bits is 262144 bytes,
        // reported as 256 KB.
        const unsigned long bytes =
            (unsigned long)texture->getPixelsWide() * (unsigned long)texture->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        std::snprintf(line, kLineBuffer - 1, "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", key.c_str(),
                      (unsigned long)texture->getReferenceCount(), (unsigned long)texture->getName(),
                      (unsigned long)texture->getPixelsWide(), (unsigned long)texture->getPixelsHigh(), (long)bpp,
                      bytes / 1024);
        report += line;
    }
    std::snprintf(line, kLineBuffer - 1, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  (long)_textures.size(), totalBytes / 1024, double(totalBytes) / (1024.0 * 1024.0));
    report += line;
    return report;
}

} // namespace ember
