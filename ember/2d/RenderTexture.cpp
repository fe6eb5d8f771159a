/*
 * Captures node drawing into a texture in two phases. While nodes are visited, begin and end push
 * matrices and queue commands into a render group of their own. When the renderer runs that group,
 * onBegin binds the frame buffer, the queued drawing follows, and onEnd puts the earlier frame
 * buffer, viewport and matrices back. The phases share the matrices recorded in begin and the
 * clear values kept in fields, which the callbacks read only when they run. So each begin needs
 * its end, and the object must outlive the queue's processing.
 */
#include "ember/2d/RenderTexture.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <memory>
#include <new>

#include "ember/2d/Camera.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "ember/base/Utils.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/Types.h"

namespace ember {

namespace {

constexpr auto kProjection = Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION;
constexpr auto kModelView = Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

// Some Qualcomm drivers need a clear through a second colour target before
// drawing into a texture that was drawn before.
bool needsQualcommClear()
{
    // Asked at set-up, to decide whether the second texture is made, and again in onBegin, to
    // decide whether it is used. Without a configuration the answer is no.
    const Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->checkForGLExtension("GL_QCOM");
}

// Reads the name of the object bound now, so that code here can bind its own and put the former
// one back afterwards.
GLint currentBinding(GLenum binding)
{
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, GLuint depthStencilFormat)
{
    auto* renderTexture = new (std::nothrow) RenderTexture();
    if (renderTexture && renderTexture->initWithWidthAndHeight(width, height, format, depthStencilFormat))
    {
        renderTexture->autorelease();
        return renderTexture;
    }
    // Also reached with null when the allocation failed, where delete does nothing. After a failed
    // init the destructor frees what is still held in the fields.
    delete renderTexture;
    return nullptr;
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture()
{
    // Gives up only the references this object took: the children list holds the sprite
    // separately, and _texture is left out because its reference belongs to the sprite.
    safeRelease(_sprite);
    safeRelease(_textureCopy);
    releaseGLObjects();
}

// Sets the names to 0 after deleting, so a repeated call does nothing: init calls this when it
// fails, and the destructor then calls it again.
void RenderTexture::releaseGLObjects()
{
    if (_FBO != 0) glDeleteFramebuffers(1, &_FBO);
    _FBO = 0;
    if (_depthRenderBuffer != 0) glDeleteRenderbuffers(1, &_depthRenderBuffer);
    _depthRenderBuffer = 0;
}

// Relies on _pixelFormat and _fullViewport having been set by the caller. The pixel size may be
// enlarged to powers of two, while the last argument passes the area really drawn into. The caller
// gets the one reference that comes from new.
Texture2D* RenderTexture::makeTargetTexture(const unsigned char* zeros, size_t zeroBytes, int pixelsWide,
                                            int pixelsHigh) const
{
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    if (!texture->initWithData(zeros, static_cast<ssize_t>(zeroBytes), _pixelFormat, pixelsWide, pixelsHigh,
                               Size(_fullViewport.size.width, _fullViewport.size.height)))
    {
        texture->release();
        return nullptr;
    }
    return texture;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, GLuint depthStencilFormat)
{
    if (width <= 0 || height <= 0)
    {
        log("RenderTexture: %d x %d is not a usable size", width, height);
        return false;
    }
    // A second initialisation would leak the first one's GL objects.
    if (_FBO != 0 || _sprite) return false;

    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    _rtTextureRect = Rect(0.0f, 0.0f, float(width), float(height));
    _fullRect = _rtTextureRect;
    // From here on sizes are in pixels, with fractions cut off: 101 points at scale 1.5 give 151.
    // _fullViewport is fixed before any enlargement, so 300 points at scale 2 keep a 600-pixel
    // viewport inside a 1024-pixel texture.
    int pixelsWide = static_cast<int>(float(width) * scale);
    int pixelsHigh = static_cast<int>(float(height) * scale);
    _fullViewport = Rect(0.0f, 0.0f, float(pixelsWide), float(pixelsHigh));

    const Configuration* configuration = Configuration::getInstance();
    if (configuration && !configuration->supportsNPOT())
    {
        pixelsWide = static_cast<int>(emNextPOT(static_cast<std::uint32_t>(pixelsWide)));
        pixelsHigh = static_cast<int>(emNextPOT(static_cast<std::uint32_t>(pixelsHigh)));
    }
    const int maxSize = configuration ? configuration->getMaxTextureSize() : 0;
    // Zero can still occur here: 1 point at scale 0.5 is cut to 0 pixels. A maxSize of 0 means
    // that no limit is known, and that test is skipped.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || (maxSize > 0 && (pixelsWide > maxSize || pixelsHigh > maxSize)))
    {
        log("RenderTexture: a texture of %d x %d pixels cannot be made", pixelsWide, pixelsHigh);
        return false;
    }

    _oldFBO = currentBinding(GL_FRAMEBUFFER_BINDING);

    // Widened to size_t before multiplying, since the two sides times 4 can outgrow an int.
    const size_t zeroBytes = size_t(pixelsWide) * size_t(pixelsHigh) * 4u;
    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[zeroBytes]);
    if (!zeros) return false;
    std::memset(zeros.get(), 0, zeroBytes);
    _pixelFormat = format;

    _texture = makeTargetTexture(zeros.get(), zeroBytes, pixelsWide, pixelsHigh);
    if (!_texture) return false;
    const GLint oldRenderBuffer = currentBinding(GL_RENDERBUFFER_BINDING);

    if (needsQualcommClear())
    {
        _textureCopy = makeTargetTexture(zeros.get(), zeroBytes, pixelsWide, pixelsHigh);
        if (!_textureCopy)
        {
            // From here until the sprite takes over, each failure has to release _texture itself,
            // as the destructor does not.
            safeRelease(_texture);
            return false;
        }
    }

    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);

    if (depthStencilFormat != 0)
    {
        glGenRenderbuffers(1, &_depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBuffer);
        // The render buffer takes the enlarged size too, because GL ES 2 wants all attachments of
        // a frame buffer to have the same dimensions.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, pixelsWide, pixelsHigh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        // A packed format serves both purposes, so the same render buffer is attached a second
        // time for stencil. With other formats the frame buffer gets no stencil attachment.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBuffer);
        }
    }

    // Drawing into an incomplete frame buffer silently does nothing; refuse
    // it here, where the caller can still do without.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Both bindings are restored before the status is looked at, so success and refusal alike
    // leave the caller's frame buffer and render buffer bound.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        log("RenderTexture: the frame buffer of %d x %d pixels is incomplete (status 0x%04X)", pixelsWide,
            pixelsHigh, status);
        releaseGLObjects();
        safeRelease(_texture);
        safeRelease(_textureCopy);
        // Errors of the refused set-up must not be blamed on later GL work.
        while (glGetError() != GL_NO_ERROR) {}
        return false;
    }

    _texture->setAliasTexParameters();

    // The texture's rectangle in points, which stays the size asked for
    // when the texture itself was enlarged to powers of two.
    Sprite* sprite = Sprite::createWithTexture(
        _texture, Rect(0.0f, 0.0f, _fullViewport.size.width / scale, _fullViewport.size.height / scale));
    if (!sprite)
    {
        releaseGLObjects();
        safeRelease(_texture);
        safeRelease(_textureCopy);
        return false;
    }
    setSprite(sprite);
    // The sprite holds the texture now.
    _texture->release();

    // GL rows run bottom up.
    _sprite->setFlippedY(true);
    // Treats the texture's colours as already multiplied by alpha, so blending does not multiply
    // them again. For the same reason opacity has to scale the colour as well: at half opacity a
    // red of 1.0 is drawn as 0.5.
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _sprite->setOpacityModifyRGB(true);

    addChild(_sprite);
    return true;
}

// Retaining first keeps the sprite alive when the same one is set again. Null is accepted and
// leaves no sprite, which visit allows for. The children list is not touched; init adds its sprite
// there itself.
void RenderTexture::setSprite(Sprite* sprite)
{
    if (sprite) sprite->retain();
    if (_sprite) _sprite->release();
    _sprite = sprite;
}

// --- capture --------------------------------------------------------------------

void RenderTexture::applyProjectionForTexture()
{
    Director* director = Director::getInstance();
    if (!director) return;
    // Setting the projection to its present value makes the director load it afresh, so the matrix
    // multiplied in below does not pile up on an earlier one. This changes the top of the
    // projection stack, which is why begin pushes first.
    director->setProjection(director->getProjection());

    const Size window = director->getWinSizeInPixels();
    const float textureWidth = _fullViewport.size.width;
    const float textureHeight = _fullViewport.size.height;
    if (window.width <= 0.0f || window.height <= 0.0f) return;
    // A 960-pixel window and a 480-pixel texture give a ratio of 2, bounds of -0.5 and 0.5, and so
    // a matrix that scales x by 2. That makes up for a viewport half as wide as the window.
    const float widthRatio = window.width / textureWidth;
    const float heightRatio = window.height / textureHeight;
    Mat4 orthographic;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1.0f, 1.0f, &orthographic);
    director->multiplyMatrix(kProjection, orthographic);
}

void RenderTexture::begin()
{
    Director* director = Director::getInstance();
    if (!director) return;
    // The matrices are copied before applyProjectionForTexture changes them, as onBegin loads the
    // copies and applies the texture's projection anew at render time. Both pushes are undone in
    // end.
    director->pushMatrix(kProjection);
    _projectionMatrix = director->getMatrix(kProjection);
    director->pushMatrix(kModelView);
    _transformMatrix = director->getMatrix(kModelView);

    applyProjectionForTexture();

    Renderer* renderer = director->getRenderer();
    _groupCommand.init(_globalZOrder);
    // The group command goes into the queue in use so far; after pushGroup, commands land in the
    // group's own queue until end pops it. The other way round, the group would be queued inside
    // itself.
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());
    // What is visited now is culled against the texture, not the window.
    renderer->beginTextureTarget();

    // The commands are fields, not locals, because the renderer is given their addresses and runs
    // them after this method has returned.
    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags)
{
    // These values stay stored after the capture. onClear reads them at render time, and a later
    // auto draw clears with the same flags until they are changed.
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);

    // begin has to come first, so that the clear is queued behind onBegin and finds the texture's
    // frame buffer bound.
    begin();
    Director* director = Director::getInstance();
    if (!director) return;
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this] { onClear(); };
    director->getRenderer()->addCommand(&_beginWithClearCommand);
}

// Queues onEnd while the group is still current, then undoes the steps of begin: the group, the
// texture target and both matrix pushes. Called without its begin, it would pop entries that
// belong to others.
void RenderTexture::end()
{
    Director* director = Director::getInstance();
    if (!director) return;
    Renderer* renderer = director->getRenderer();
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this] { onEnd(); };
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    renderer->endTextureTarget();

    director->popMatrix(kProjection);
    director->popMatrix(kModelView);
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    // The end follows at once, so the group holds nothing but onBegin, onClear and onEnd.
    beginWithClear(r, g, b, a);
    end();
}

// The member pointer is captured by value and called when the queue runs. The value to clear with
// is read from its field only then, so a change made in the meantime takes effect. Depth and
// stencil pass separate commands, so both clears can be queued in one frame.
void RenderTexture::clearAtRenderTime(CustomCommand& command, void (RenderTexture::*clear)())
{
    begin();
    if (Director* director = Director::getInstance())
    {
        command.init(_globalZOrder);
        command.func = [this, clear] { (this->*clear)(); };
        director->getRenderer()->addCommand(&command);
    }
    end();
}

void RenderTexture::clearDepth(float depthValue)
{
    setClearDepth(depthValue);
    clearAtRenderTime(_clearDepthCommand, &RenderTexture::onClearDepth);
}

// At render time, like the depth: cleared at once it would hit whatever frame
// buffer happens to be bound (the screen's), not this texture's.
void RenderTexture::clearStencil(int stencilValue)
{
    setClearStencil(stencilValue);
    clearAtRenderTime(_clearStencilCommand, &RenderTexture::onClearStencil);
}

// --- render-time callbacks ------------------------------------------------------

void RenderTexture::onBegin()
{
    Director* director = Director::getInstance();
    if (!director) return;
    // The matrices current at render time need not match those of the visit, so they are set aside
    // for onEnd and replaced by the ones recorded in begin.
    _oldProjMatrix = director->getMatrix(kProjection);
    director->loadMatrix(kProjection, _projectionMatrix);
    _oldTransMatrix = director->getMatrix(kModelView);
    director->loadMatrix(kModelView, _transformMatrix);

    applyProjectionForTexture();

    // The ratios are pixels per point, such as 200 / 100 = 2. Init sets both rectangles alike, so
    // the offsets come to 0 and the viewport covers the drawn area from its corner.
    const float widthRatio = _fullViewport.size.width / _fullRect.size.width;
    const float heightRatio = _fullViewport.size.height / _fullRect.size.height;
    const float x = (_fullRect.origin.x - _rtTextureRect.origin.x) * widthRatio;
    const float y = (_fullRect.origin.y - _rtTextureRect.origin.y) * heightRatio;
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(_fullViewport.size.width),
               static_cast<GLsizei>(_fullViewport.size.height));

    // Read again here, because the target bound at render time may differ from the one noted in
    // init.
    _oldFBO = currentBinding(GL_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);

    if (_textureCopy && needsQualcommClear())
    {
        // Only the colour attachment is swapped: the copy takes the clear, then the real texture
        // comes back with its colours untouched.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::onEnd()
{
    Director* director = Director::getInstance();
    // Done before the director is checked, so the texture does not stay bound as the target when
    // there is none.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (!director) return;
    director->setViewport();
    const Viewport& viewport = Camera::getDefaultViewport();
    // Follows the director's own setViewport and so has the last word on the viewport.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    director->loadMatrix(kProjection, _oldProjMatrix);
    director->loadMatrix(kModelView, _oldTransMatrix);
}

// Clears the buffers named in _clearFlags and puts GL's clear values back as they were. Each value
// is saved and restored under its own flag, so the starting values of the locals are never handed
// to GL.
void RenderTexture::onClear()
{
    GLfloat oldColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLfloat oldDepth = 0.0f;
    GLint oldStencil = 0;
    GLboolean oldDepthWrite = GL_FALSE;

    if (_clearFlags & GL_COLOR_BUFFER_BIT)
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT)
    {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(_clearDepth);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);
        glDepthMask(GL_TRUE);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT)
    {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(_clearStencil);
    }

    glClear(_clearFlags);

    if (_clearFlags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (_clearFlags & GL_DEPTH_BUFFER_BIT)
    {
        glClearDepthf(oldDepth);
        glDepthMask(oldDepthWrite);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void RenderTexture::onClearDepth()
{
    GLfloat oldDepth = 0.0f;
    GLboolean oldDepthWrite = GL_FALSE;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    // A clear obeys the depth write mask, which the queue groups may have off.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &oldDepthWrite);
    glClearDepthf(_clearDepth);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(oldDepthWrite);
    glClearDepthf(oldDepth);
}

void RenderTexture::onClearStencil()
{
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(_clearStencil);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

// --- node -------------------------------------------------------------------------

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible node is skipped as a whole, so auto draw captures nothing either.
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    if (director)
    {
        director->pushModelView(_modelViewTransform);
    }

    if (_sprite) _sprite->visit(renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);

    if (director) director->popModelView();
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_autoDraw) return;

    begin();
    // With no flags the earlier contents stay and the new drawing goes on top. Otherwise the clear
    // is queued between onBegin and the children.
    if (_clearFlags != 0)
    {
        _beginWithClearCommand.init(_globalZOrder);
        _beginWithClearCommand.func = [this] { onClear(); };
        renderer->addCommand(&_beginWithClearCommand);
    }
    sortAllChildren();
    for (Node* child : _children)
    {
        // The sprite shows this very texture; visiting it here would make GL read the texture it
        // is drawing into.
        if (child != _sprite) child->visit(renderer, transform, flags);
    }
    end();
}

Image* RenderTexture::newImage(bool flipImage)
{
    if (_FBO == 0) return nullptr;
    // Only the drawn area is read, leaving out any enlargement to powers of two.
    const int width = static_cast<int>(_fullViewport.size.width);
    const int height = static_cast<int>(_fullViewport.size.height);
    const size_t rowBytes = size_t(width) * 4u;
    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[rowBytes * size_t(height)]);
    if (!pixels) return nullptr;

    const GLint previous = currentBinding(GL_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    // Rows then follow each other without padding, as rowBytes assumes: an alignment of 8 would
    // stretch a 3-pixel row from 12 to 16 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    if (flipImage)
    {
        std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[rowBytes]);
        if (!row) return nullptr;
        // Swaps rows from the outside in: of 5 rows, 0 and 4 change places, then 1 and 3, while
        // row 2 stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        {
            unsigned char* a = pixels.get() + size_t(top) * rowBytes;
            unsigned char* b = pixels.get() + size_t(bottom) * rowBytes;
            std::memcpy(row.get(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.get(), rowBytes);
        }
    }

    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    if (!image->initWithRawData(pixels.get(), static_cast<ssize_t>(rowBytes * size_t(height)), width, height, 8))
    {
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace ember
