// What the platform needs of the object that owns the frames: the frame
// driver runs frames through it, and the views hand it their input and
// their size changes. That object (the director) stands above the platform,
// so it installs itself here instead of the platform reaching up for it.
#pragma once

namespace ember {

class Event;
class GLView;
struct Size;

class FrameOwner
{
public:
    // The installed owner; null while none exists.
    static FrameOwner* get() { return s_owner; }
    // The owner calls this with itself once it is set up, and with null as
    // it goes away.
    static void install(FrameOwner* owner) { s_owner = owner; }

    // The view the frames are drawn into; null before one is installed.
    virtual GLView* getOpenGLView() const = 0;
    // One pass of the frame driver.
    virtual void mainLoop() = 0;
    // Asks for the purge that the next pass performs.
    virtual void end() = 0;
    virtual bool isPurgeDirectorInNextLoop() const = 0;
    // A touch, key or acceleration event for the listeners.
    virtual void dispatchInput(Event* event) = 0;
    // The installed view's design resolution changed.
    virtual void onDesignResolutionChanged(const Size& designResolutionSize) = 0;

protected:
    FrameOwner() = default;
    ~FrameOwner() = default;

private:
    static inline FrameOwner* s_owner = nullptr;
};

} // namespace ember
