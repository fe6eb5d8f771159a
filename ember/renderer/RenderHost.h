// What drawing code needs of the object that drives the frames: the
// renderer to count draws in, the matrix stacks, the texture cache, the
// scheduler and the content scale. That object (the director) stands above
// the renderer, so it installs itself here instead of the renderer reaching
// up for it.
#pragma once

#include "ember/renderer/MatrixStacks.h"

namespace ember {

class Renderer;
class Scheduler;
class TextureCache;

class RenderHost : public MatrixStacks
{
public:
    // The installed host; null while none exists.
    static RenderHost* get() { return s_host; }
    // The host calls this with itself once it is set up, and with null as it
    // goes away.
    static void install(RenderHost* host) { s_host = host; }

    virtual Renderer* getRenderer() const = 0;
    virtual TextureCache* getTextureCache() const = 0;
    virtual Scheduler* getScheduler() const = 0;
    virtual float getContentScaleFactor() const = 0;
    // Frames drawn and the seconds each is meant to last: the shaders' clock.
    virtual unsigned int getTotalFrames() const = 0;
    virtual float getAnimationInterval() const = 0;

protected:
    RenderHost() = default;
    ~RenderHost() = default;

private:
    static inline RenderHost* s_host = nullptr;
};

} // namespace ember
