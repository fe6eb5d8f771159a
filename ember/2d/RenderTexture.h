// A node that renders other nodes into a texture of its own and shows the
// result through a sprite. Capture by calling begin (or beginWithClear),
// visiting the nodes, then end, all within one frame's visit; the GL work
// happens later, in the renderer's pass, inside one group command.
#pragma once

#include <GLES2/gl2.h>

#include "ember/2d/Node.h"
#include "ember/math/Colors.h"
#include "ember/math/Geometry.h"
#include "ember/math/Mat4.h"
#include "ember/platform/PixelFormat.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GroupCommand.h"

namespace ember {

class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node
{
public:
    // A target of `width` x `height` points; `depthStencilFormat` is a GL
    // render-buffer format for a depth (or packed depth-stencil) buffer, or
    // 0 for none. Null when the size is not positive, memory or GL objects
    // cannot be had, or the frame buffer is incomplete.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 GLuint depthStencilFormat = 0);

    virtual bool initWithWidthAndHeight(int width, int height, PixelFormat format, GLuint depthStencilFormat);

    // Starts capturing: what is visited until end draws into the texture.
    virtual void begin();
    // As begin, and clears the texture first: colour only; colour and depth;
    // colour, depth and stencil; or the given buffers.
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);
    virtual void end();

    // Clears the colour of the texture (a begin and end of its own).
    void clear(float r, float g, float b, float a);
    // Clears the depth buffer at render time (a begin and end of its own).
    virtual void clearDepth(float depthValue);
    // Clears the stencil buffer at render time (a begin and end of its own).
    virtual void clearStencil(int stencilValue);

    // The texture's pixels as drawn so far, rows top to bottom (or as GL
    // stores them, bottom first, when `flipImage` is false). The caller owns
    // the one reference; null on failure. Read after the renderer has run.
    Image* newImage(bool flipImage = true);

    Sprite* getSprite() const { return _sprite; }
    // Retains the new sprite and releases the old one.
    void setSprite(Sprite* sprite);

    // On: each draw captures this node's other children, clearing first with
    // the clear flags.
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isAutoDraw() const { return _autoDraw; }
    void setClearFlags(GLbitfield flags) { _clearFlags = flags; }
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int stencil) { _clearStencil = stencil; }
    int getClearStencil() const { return _clearStencil; }

    // Pixels of the area drawn into (before any enlargement to powers of two).
    const Rect& getFullViewport() const { return _fullViewport; }
    GLuint getFBO() const { return _FBO; }
    GLuint getDepthRenderBuffer() const { return _depthRenderBuffer; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }

    // Shows the sprite only; the other children are drawn into the texture
    // by auto draw, never onto the screen.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    RenderTexture();
    ~RenderTexture() override;

private:
    // Makes a zero-filled texture of the target's size; null on failure.
    Texture2D* makeTargetTexture(const unsigned char* zeros, size_t zeroBytes, int pixelsWide,
                                 int pixelsHigh) const;
    // Reloads the director's projection and narrows it to the texture.
    void applyProjectionForTexture();
    void releaseGLObjects();

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onClearStencil();
    // Queues `clear` between a begin and an end of its own.
    void clearAtRenderTime(CustomCommand& command, void (RenderTexture::*clear)());

    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullViewport;

    GLuint _FBO = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    // Held by the sprite.
    Texture2D* _texture = nullptr;
    // Only for drivers whose extensions name "GL_QCOM"; one reference.
    Texture2D* _textureCopy = nullptr;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;

    GLbitfield _clearFlags = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;

    Sprite* _sprite = nullptr;

    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearStencilCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;

    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace ember
