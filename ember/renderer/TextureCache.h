// Textures by key (normally the full file path), so that every file is
// decoded and uploaded once. Loads are synchronous, or asynchronous through
// one loader thread that decodes the file and converts its pixels to their
// upload format; the textures of asynchronous loads are made on the main
// thread by a step scheduled on the director's scheduler, a band of rows a
// frame (TextureCacheUpload). Everything but the loader thread belongs to
// the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ember/base/Ref.h"

namespace ember {

class Image;
class Scheduler;
class Texture2D;

class TextureCache : public Ref
{
public:
    // Appended to an ETC image's file name to find its alpha companion.
    static const std::string ETC1_ALPHA_SUFFIX;

    TextureCache();
    // Stops and joins the loader thread when waitForQuit has not, and
    // releases every cached texture.
    ~TextureCache() override;

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    virtual std::string getDescription() const;

    // The texture of the file, loaded and cached on first use; null (with a
    // log line) when the name resolves to nothing or the image cannot be
    // decoded or uploaded. The cache keeps the only reference it hands out.
    Texture2D* addImage(const std::string& filePath);
    // The texture under `key` (taken as given) when there is one, the image
    // then being ignored; else a new texture from the image, cached under
    // the key. Null when none can be made.
    Texture2D* addImage(Image* image, const std::string& key);

    // Loads the file on the loader thread and calls `callback` on the main
    // thread with the texture (null on failure), from the director's
    // scheduler. A cached file or a missing one is answered at once.
    using Callback = std::function<void(Texture2D*)>;
    virtual void addImageAsync(const std::string& filePath, const Callback& callback);
    // Pending requests for the file keep loading, but call nothing back.
    virtual void unbindImageAsync(const std::string& filePath);
    virtual void unbindAllImageAsync();

    // Under the key as given, else under its full path; null when absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Also keeps out the texture of a load of the key under way: it goes to
    // its callback only, so that a key removed to free its picture stays
    // removed.
    void removeTextureForKey(const std::string& key);
    // These two drop cached textures only (every one nothing else holds,
    // or every one): a load under way is still wanted by whoever asked, and
    // its texture enters the cache when it lands.
    void removeUnusedTextures();
    void removeAllTextures();
    // The first key holding the texture, or "".
    std::string getTextureFilePath(Texture2D* texture) const;

    // Asks the loader thread to end and joins it. Requests it had not
    // answered stay pending; a later request starts a new loader.
    void waitForQuit();

    // One line per texture, then the totals (the console prints it).
    std::string getCachedTextureInfo() const;
    std::string dumpDebugInfo() const { return getCachedTextureInfo(); }

    size_t getTextureCount() const { return _textures.size(); }
    // The keys of the cached textures, sorted.
    std::vector<std::string> getTextureKeys() const;
    // Requests issued and not yet called back.
    int getPendingAsyncCount() const { return _asyncRefCount; }

    // At most this many bytes of asynchronously loaded pixels go to GL in a
    // frame, a texture's storage counting as its size (at least one storage
    // or one band of rows, so that every load goes on): a large picture then
    // costs several frames a little each rather than one frame its whole
    // upload. 0: everything decoded uploads at once.
    //
    // A storage larger than this takes a frame of its own: a driver may
    // touch all of it as it makes it, which is slow where memory first
    // touched is. It is made at the end of the frame's scheduler pass, after
    // everything else the pass runs, and only when nothing else of the
    // cache's went this frame and the frame holds no heavy work of its
    // host's (setFrameIsHeavy); else in a later frame.
    void setUploadBytesPerFrame(std::size_t bytes) { _uploadBytesPerFrame = bytes; }
    std::size_t getUploadBytesPerFrame() const { return _uploadBytesPerFrame; }
    static constexpr std::size_t kDefaultUploadBytesPerFrame = 2u << 20;
    // A decoded picture is going to GL over several frames.
    bool isUploading() const { return _uploading != nullptr; }
    // Blocks until the loader thread has decoded every request made so far
    // (their uploads still go a frame at a time): a driven clock waits for
    // the loader here instead of running ahead of it.
    void waitUntilDecoded();
    // Asked at the end of a frame's scheduler pass before a storage larger
    // than the frame's budget is made: true when the frame already holds
    // heavy work of the host's (the director: a scene built to enter in
    // it), the storage then waiting for a later frame. Unset: never.
    void setFrameIsHeavy(std::function<bool()> heavy) { _frameIsHeavy = std::move(heavy); }
    // Bytes of texture storage the asynchronous loads have made so far (a
    // driver may touch all of a storage as it makes it, first-touched
    // memory being the dear part of an upload).
    std::size_t getStorageBytesMade() const { return _storageBytesMade; }

private:
    struct AsyncStruct;

    // The loader thread's body.
    void loadImage();
    // The main-thread step: turns decoded requests into textures, within
    // the frame's upload budget.
    void addImageAsyncCallBack(float dt);
    // Makes the storage of the request under way at the end of this
    // scheduler pass, unless the request has changed or the frame is heavy
    // by then.
    void makeStorageAtPassEnd(AsyncStruct* request);
    // The request's whole texture (or null), cached under its key unless
    // the key was removed meanwhile, and held for the caller for the frame.
    Texture2D* finishUpload(AsyncStruct* request, Texture2D* texture);
    // Calls the request back and forgets it.
    void answer(AsyncStruct* request, Texture2D* texture);
    void stopAsyncStep();
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

    std::unique_ptr<std::thread> _loadingThread;

    // Every pending request in request order; owns them. Main thread only.
    std::deque<AsyncStruct*> _asyncStructQueue;
    // Not yet taken by the loader; guarded by _requestMutex.
    std::deque<AsyncStruct*> _requestQueue;
    // Decoded, waiting for the main thread; guarded by _responseMutex.
    std::deque<AsyncStruct*> _responseQueue;

    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    // Requests handed to the loader (main thread) and decoded by it
    // (guarded by _responseMutex), for waitUntilDecoded.
    std::size_t _handedToLoader = 0;
    std::size_t _decoded = 0;
    std::condition_variable _decodedCondition;
    // Guarded by _requestMutex.
    bool _needQuit = false;

    int _asyncRefCount = 0;
    // The request whose rows are going to GL over several frames; it has
    // left the response queue and is still in _asyncStructQueue.
    AsyncStruct* _uploading = nullptr;
    std::size_t _uploadBytesPerFrame = kDefaultUploadBytesPerFrame;
    std::size_t _storageBytesMade = 0;
    std::function<bool()> _frameIsHeavy;
    // The scheduler running the step, retained while the step is scheduled
    // so that it can always be unscheduled.
    Scheduler* _stepScheduler = nullptr;

    // Each value holds one reference owned by the cache.
    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace ember
