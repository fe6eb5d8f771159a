// The platform-neutral half of the window the engine draws into: frame size
// in pixels, the design resolution scenes are laid out in and the policy
// that fits one onto the other, and the entry point of the platform's raw
// touches, which get one of 15 slots each and go out as touch events.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ember/base/EventTouch.h"
#include "ember/base/Ref.h"
#include "ember/math/Geometry.h"
#include "ember/platform/Viewport.h"

namespace ember {

class Touch;

// How the design space is fitted into the frame.
enum class ResolutionPolicy : int32_t
{
    // Stretched to the frame; the scales differ when the aspects do.
    EXACT_FIT = 0,
    // Covers the frame with one scale; the excess is cut off.
    NO_BORDER = 1,
    // Shows whole with one scale; the rest is border.
    SHOW_ALL = 2,
    // Keeps the design height; the design width follows the frame.
    FIXED_HEIGHT = 3,
    // Keeps the design width; the design height follows the frame.
    FIXED_WIDTH = 4,
    UNSET = 5,
};

// What the platform asks of the surface it creates.
struct GLContextAttrs
{
    int redBits = 5;
    int greenBits = 6;
    int blueBits = 5;
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
};

class GLView : public Ref
{
public:
    // Number of touches tracked at once; further begins are dropped.
    static constexpr int kMaxTouches = EventTouch::MAX_TOUCHES;

    ~GLView() override;

    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    // --- implemented by the platform view -------------------------------------
    // Closes the view; the director calls it when it is purged.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    // Presents the frame; the director calls it after drawing.
    virtual void swapBuffers() = 0;
    // Shows or hides the on-screen keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;

    // --- with base behaviour --------------------------------------------------
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // Called by the director once per frame; nothing to poll by default.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Also makes the design size the frame size while none is set; scales
    // and viewport wait for setDesignResolutionSize.
    virtual void setFrameSize(float width, float height);

    virtual void setFrameZoomFactor(float) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool) {}
    virtual int getRetinaFactor() const { return 1; }

    // The base view has no content scale of its own: refuses and answers 1.
    virtual bool setContentScaleFactor(float) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform's native view; null for views without one.
    virtual void* getEAGLView() const { return nullptr; }

    // The part of the design space that shows, in design units.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Ignored when width or height is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Sets the cameras' default viewport from a rectangle in design units;
    // GL's viewport follows when a camera applies it.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // Sets GL's scissor box from a rectangle in design units.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // GL's scissor box in design units.
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewName) { _viewName = viewName; }
    const std::string& getViewName() const { return _viewName; }

    // Touch entry points: `num` platform touches with their ids and positions
    // in frame pixels (origin top left).
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    // `forces` and `maxForces` may be null.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float forces[],
                                   float maxForces[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);
    // Cancels every live touch at its last position and frees its slot. The
    // platform calls it when the window loses focus, since a touch whose end
    // never arrives would otherwise hold its slot for good.
    void cancelAllTouches();
    // Touches currently holding a slot.
    int getLiveTouchCount() const;

    // --- geometry the engine reads ---------------------------------------------
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }


    // The attributes the platform creates its surface with; 5, 6, 5, 0, 16, 0
    // until the game sets them at start-up.
    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    GLView() = default;

    // Recomputes the scales and viewport after a size or policy change.
    void updateDesignResolutionSize();

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;

private:
    void handleTouchesOfEndOrCancel(EventTouch::EventCode code, int num, intptr_t ids[], float xs[], float ys[]);
    Vec2 toViewPoint(float px, float py) const;
    // A rectangle in design units as frame-buffer pixels, each edge on the
    // nearest pixel and sizes the differences of rounded edges: a box as
    // large as the view then covers it whole (a scale a hair under the exact
    // one, as 21:9's, would lose the last row or column to truncation), and
    // boxes that meet in design units meet in pixels, with no gap and no
    // overlap.
    Viewport pixelBoxInPoints(float x, float y, float w, float h) const;
    void dispatchTouches(EventTouch& event);

    // One live touch per slot (one reference each) while its bit is set.
    Touch* _touchSlots[kMaxTouches] = {};
    uint32_t _touchSlotMask = 0;
    std::map<intptr_t, int> _touchIdToSlot;
};

} // namespace ember
