/*
 * Wraps an off-screen GL context as the engine's view. Both factories end in initWithContext,
 * which makes the context current and takes the view's size from it; they differ in whether the
 * view owns the context. Drawing and read-back depend on _context, which end clears, so after it
 * they do nothing, return false or return no pixels.
 */
#include "ember/platform/linux/HeadlessGLView.h"

#include <new>

#include <GLES2/gl2.h>

#include "ember/platform/linux/HeadlessGLContext.h"

namespace ember {

HeadlessGLView* HeadlessGLView::create(int width, int height, std::string* error)
{
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(width, height, error);
    if (!context) return nullptr;

    auto* view = new (std::nothrow) HeadlessGLView();
    if (!view)
    {
        if (error) *error = "out of memory";
        return nullptr;
    }
    // Ownership moves into the view before the initialisation, so the delete below frees the
    // context too.
    view->_ownedContext = std::move(context);
    if (!view->initWithContext(view->_ownedContext.get(), error))
    {
        delete view;
        return nullptr;
    }
    // Only a fully initialised view reaches autorelease; until then it is deleted directly.
    view->autorelease();
    return view;
}

HeadlessGLView* HeadlessGLView::createWithContext(HeadlessGLContext* context, std::string* error)
{
    auto* view = new (std::nothrow) HeadlessGLView();
    if (!view)
    {
        if (error) *error = "out of memory";
        return nullptr;
    }
    if (!view->initWithContext(context, error))
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Defined here, where HeadlessGLContext is a complete type, because unique_ptr needs that to
// delete it.
HeadlessGLView::~HeadlessGLView() = default;

bool HeadlessGLView::initWithContext(HeadlessGLContext* context, std::string* error)
{
    if (!context)
    {
        if (error) *error = "no GL context";
        return false;
    }
    if (!context->makeCurrent())
    {
        if (error) *error = "the GL context cannot be made current";
        return false;
    }
    _context = context;
    const auto width = static_cast<float>(context->getWidth());
    const auto height = static_cast<float>(context->getHeight());
    setViewName("headless");
    setFrameSize(width, height);
    // One design unit per pixel until the game chooses otherwise.
    setDesignResolutionSize(width, height, ResolutionPolicy::UNSET);
    return true;
}

void HeadlessGLView::end()
{
    if (_closed) return;
    _closed = true;
    _context = nullptr;
    // Does nothing for a borrowed context, which stays alive with its owner.
    _ownedContext.reset();
}

bool HeadlessGLView::isOpenGLReady()
{
    return !_closed && _context != nullptr;
}

void HeadlessGLView::swapBuffers()
{
    if (isOpenGLReady()) glFlush();
}

bool HeadlessGLView::makeCurrent()
{
    return isOpenGLReady() && _context->makeCurrent();
}

std::vector<uint8_t> HeadlessGLView::readPixels(int x, int y, int width, int height) const
{
    if (_closed || !_context) return {};
    return _context->readPixels(x, y, width, height);
}

} // namespace ember
