/*
 * Fits the design space onto the frame and turns raw platform touches into touch events. The frame
 * size and the policy yield two scales and a centred viewport rectangle, and those values drive
 * both directions: design units to pixels for viewport and scissor, pixels to design units for
 * touches. Set the frame size before the design resolution, because only the latter recomputes the
 * scales. Touches live in a slot table, a bit mask and an id map that have to change together, and
 * events leave through the installed FrameOwner.
 */
#include "ember/platform/GLView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/base/Touch.h"
#include "ember/platform/FrameOwner.h"
#include "ember/platform/Viewport.h"

namespace ember {

namespace {

GLContextAttrs s_glContextAttrs;

} // namespace

GLView::~GLView()
{
    // Touches still down when the view goes hold the table's reference only.
    for (Touch*& touch : _touchSlots) safeRelease(touch);
    _touchSlotMask = 0;
    _touchIdToSlot.clear();
}

void GLView::setGLContextAttrs(GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

// --- design resolution --------------------------------------------------------

void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    // An already chosen design size survives a frame change, and so do the old scales and
    // viewport, until the design resolution is set again.
    if (_designResolutionSize.equals(Size::ZERO)) _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    // Keeps zero sizes out of the divisions below. Written as negated comparisons so that NaN is
    // refused too, since any comparison with NaN is false.
    if (!(_screenSize.width > 0.0f) || !(_screenSize.height > 0.0f) || !(_designResolutionSize.width > 0.0f) ||
        !(_designResolutionSize.height > 0.0f))
    {
        return;
    }

    // Starting point for each policy. A 1920 x 1080 frame with a 960 x 640 design gives 2.0 across
    // and 1.6875 up.
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy)
    {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills both directions: with 2.0 the viewport is 1920 x 1280, so its
        // origin lands at y = -100 and 100 pixels are cut at each end.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale keeps everything visible: with 1.6875 the viewport is 1620 x 1080,
        // with a border of 150 pixels left and right.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // Overwrites the requested width: 1920 / 1.6875 = 1137.8 becomes 1138. Rounding up keeps
        // the design space from falling short of the frame. A later recalculation still works, as
        // the scale here depends on the height alone.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    case ResolutionPolicy::EXACT_FIT:
    case ResolutionPolicy::UNSET:
        break;
    }

    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    // Centres the viewport in the frame; the origin goes negative when the scaled design is larger
    // than the frame.
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) / 2.0f, (_screenSize.height - viewPortHeight) / 2.0f,
                          viewPortWidth, viewPortHeight);

    // Only the installed view drives the director; a view being set up
    // before installation hands its sizes over in setOpenGLView.
    FrameOwner* owner = FrameOwner::get();
    if (owner && owner->getOpenGLView() == this) owner->onDesignResolutionChanged(_designResolutionSize);

    // Covers the whole frame rather than _viewPortRect, and needs a current GL context on the
    // calling thread.
    glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
}

Size GLView::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    {
        // With one scale covering the frame, the frame divided by it is what shows: 1920 x 1080 at
        // scale 2 leaves 960 x 540 of a 960 x 640 design.
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
    {
        // Half of the hidden part lies on each side: (640 - 540) / 2 puts the visible origin at y
        // = 50 in the same example.
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2.0f,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2.0f);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

Viewport GLView::pixelBoxInPoints(float x, float y, float w, float h) const
{
    const float left = std::round(x * _scaleX + _viewPortRect.origin.x);
    const float bottom = std::round(y * _scaleY + _viewPortRect.origin.y);
    Viewport box;
    box.x = left;
    box.y = bottom;
    // The far edge is rounded by itself and the near one subtracted. At scale 1.5 with a zero
    // origin, units 0 to 1 become pixels 0 to 2 and units 1 to 2 become pixels 2 to 3, so the
    // neighbours share the edge at 2.
    box.width = std::round((x + w) * _scaleX + _viewPortRect.origin.x) - left;
    box.height = std::round((y + h) * _scaleY + _viewPortRect.origin.y) - bottom;
    return box;
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    Viewport::setDefault(pixelBoxInPoints(x, y, w, h));
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    const Viewport box = pixelBoxInPoints(x, y, w, h);
    glScissor(static_cast<GLint>(box.x), static_cast<GLint>(box.y), static_cast<GLsizei>(box.width),
              static_cast<GLsizei>(box.height));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const
{
    GLfloat box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // Inverse of the mapping in setScissorInPoints, but from rounded pixels, so a rectangle may
    // not come back exactly: x = 1 at scale 1.5 is stored as pixel 2 and reads back as 1.33.
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

// --- touches ----------------------------------------------------------------------

Vec2 GLView::toViewPoint(float px, float py) const
{
    // Undoes the viewport offset and scale without flipping y, so the origin stays top left. With
    // an offset of 150 and a scale of 1.6875, pixel 960 becomes 480; pixels in the border give
    // coordinates outside the design space.
    return Vec2((px - _viewPortRect.origin.x) / _scaleX, (py - _viewPortRect.origin.y) / _scaleY);
}

void GLView::dispatchTouches(EventTouch& event)
{
    // Without an owner the event is dropped, while the slot table has already been updated by the
    // callers.
    if (FrameOwner* owner = FrameOwner::get()) owner->dispatchInput(&event);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i)
    {
        // A begin for a touch that is already down is the platform repeating itself.
        if (_touchIdToSlot.count(ids[i]) != 0) continue;

        // Takes the lowest free slot, so numbers are reused: with slots 0 and 2 taken, the next
        // touch gets 1. The slot, not the platform's id, becomes the touch's id.
        int slot = 0;
        while (slot < kMaxTouches && (_touchSlotMask & (1u << slot)) != 0) ++slot;
        // No slot is left. The id is not recorded, so its later moves and its end are skipped as
        // unknown.
        if (slot == kMaxTouches) continue;

        auto* touch = new (std::nothrow) Touch();
        if (!touch) continue;
        // Claimed only after the allocation succeeded, so a failure leaves the slot free.
        _touchSlotMask |= 1u << slot;
        _touchSlots[slot] = touch;
        const Vec2 point = toViewPoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y, 0.0f, 0.0f);
        _touchIdToSlot.emplace(ids[i], slot);
        touches.push_back(touch);
    }
    if (touches.empty()) return;

    // The event lives on the stack and is gone when this call returns, so listeners must not keep
    // a pointer to it.
    EventTouch event;
    event.setTouches(touches);
    event.setEventCode(EventTouch::EventCode::BEGAN);
    dispatchTouches(event);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float forces[], float maxForces[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i)
    {
        const float force = forces ? forces[i] : 0.0f;
        const float maxForce = maxForces ? maxForces[i] : 0.0f;
        const auto found = _touchIdToSlot.find(ids[i]);
        // An id without an entry had its begin dropped or has already ended.
        if (found == _touchIdToSlot.end()) continue;
        Touch* touch = _touchSlots[found->second];
        if (!touch) return;
        const Vec2 point = toViewPoint(xs[i], ys[i]);
        touch->setTouchInfo(found->second, point.x, point.y, force, maxForce);
        touches.push_back(touch);
    }
    if (touches.empty()) return;

    EventTouch event;
    event.setTouches(touches);
    event.setEventCode(EventTouch::EventCode::MOVED);
    dispatchTouches(event);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode code, int num, intptr_t ids[], float xs[], float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i)
    {
        const auto found = _touchIdToSlot.find(ids[i]);
        if (found == _touchIdToSlot.end()) continue;
        // Copied out because erasing the map entry below invalidates the iterator.
        const int slot = found->second;
        Touch* touch = _touchSlots[slot];
        if (!touch) return;
        const Vec2 point = toViewPoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y, 0.0f, 0.0f);
        touches.push_back(touch);
        // The slot is freed before the event goes out, so listeners already see the lower live
        // count and a new begin can take the slot. The local list carries the table's reference
        // until the release at the end.
        _touchSlots[slot] = nullptr;
        _touchSlotMask &= ~(1u << slot);
        _touchIdToSlot.erase(found);
    }
    if (touches.empty()) return;

    EventTouch event;
    event.setTouches(touches);
    event.setEventCode(code);
    dispatchTouches(event);
    // The table's references; listeners that keep a touch retain it.
    for (Touch* touch : touches) touch->release();
}

void GLView::cancelAllTouches()
{
    // Collected first because the cancel handler erases entries from the map, which would
    // invalidate this loop's iterator.
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& [id, slot] : _touchIdToSlot)
    {
        const Touch* touch = _touchSlots[slot];
        if (!touch) continue;
        // Back to frame pixels, so the handler lands on the last position.
        const Vec2 point = touch->getLocationInView();
        ids.push_back(id);
        // Exact counterpart of toViewPoint: 480 x 1.6875 + 150 gives pixel 960 again.
        xs.push_back(point.x * _scaleX + _viewPortRect.origin.x);
        ys.push_back(point.y * _scaleY + _viewPortRect.origin.y);
    }
    if (!ids.empty())
    {
        handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    // Whatever the handler could not free (a slot without its touch) goes too.
    for (Touch*& touch : _touchSlots) safeRelease(touch);
    _touchSlotMask = 0;
    _touchIdToSlot.clear();
}

int GLView::getLiveTouchCount() const
{
    return static_cast<int>(_touchIdToSlot.size());
}

} // namespace ember
