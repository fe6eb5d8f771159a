// Brings pictures into the texture cache ahead of the screen that shows
// them, so that building the screen reads, decodes and uploads nothing:
// each picture decodes on the cache's loader thread and goes to GL a little
// a frame (TextureCache::setUploadBytesPerFrame) while the screen before
// keeps drawing. A screen waits for isResident() frame by frame, never for
// a time. The preloader holds every texture it brought (a purge of unused
// textures keeps them) until it is cleared or destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ember/platform/PixelFormat.h"

namespace ember {

class TextureCache;

class TexturePreloader
{
public:
    // On the director's texture cache.
    TexturePreloader();
    explicit TexturePreloader(TextureCache* cache);
    ~TexturePreloader();

    TexturePreloader(const TexturePreloader&) = delete;
    TexturePreloader& operator=(const TexturePreloader&) = delete;

    // An image file, or a sprite sheet (".plist"): every page its frames
    // are cut from. `format` is the pixel format the texture takes, as the
    // default alpha pixel format would give it (AUTO: the default now). A
    // file that cannot be found or read counts as done, logged and listed
    // among the failures; the screen then draws what it draws without it.
    void add(const std::string& file, PixelFormat format = PixelFormat::AUTO);

    // Every picture added (every page of a sheet) is in the texture cache
    // (or has failed).
    bool isResident() const;
    // The pictures still to come, a sheet's pages each counting.
    int pendingCount() const;
    // The files whose pictures could not be made.
    std::vector<std::string> failures() const;

    // Lets go of the textures brought (the cache keeps them while anything
    // else holds them) and forgets the requests still under way.
    void clear();

private:
    struct State;

    TextureCache* _cache;
    std::shared_ptr<State> _state;
};

} // namespace ember
