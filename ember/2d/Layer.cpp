/*
 * Gives screens a window-sized node that turns input into virtual handler calls, plus two variants
 * that paint their rectangle with a flat colour or a gradient. Each input switch creates a
 * listener whose lambdas capture the layer, registers it with the dispatcher on the layer's own
 * node, and keeps a raw pointer just for removing it later. For painting, size changes write the
 * corner positions and colour changes write the corner colours. draw() transforms the corners and
 * queues a command, and onDraw() later hands both arrays to GL. An init function has to succeed
 * before a painted layer is used, since it fills those arrays; the create functions see to that.
 */
#include "ember/2d/Layer.h"

#include <cmath>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventAcceleration.h"
#include "ember/base/EventListenerAcceleration.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/StringUtils.h"
#include "ember/math/Vec4.h"
#include "ember/platform/Device.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/Renderer.h"

namespace ember {

namespace {

// Gives a zero size when there is no director, so a layer can still be initialised then, only with
// an empty rectangle.
Size windowSize()
{
    Director* director = Director::getInstance();
    return director ? director->getWinSize() : Size::ZERO;
}

} // namespace

// --- Layer --------------------------------------------------------------------

Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// The node part removes the listeners registered for this layer.
Layer::~Layer() = default;

// The object starts with a reference that autorelease() hands to the pool, so a caller that wants
// to keep the layer must retain it or add it to a parent. When allocation or init fails the result
// is null; deleting a null pointer is harmless. The other create functions follow the same
// pattern.
Layer* Layer::create()
{
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init()
{
    setContentSize(windowSize());
    return true;
}

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

// Acts only on a change of state, so calling it twice with true leaves a single listener.
void Layer::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (enabled)
        registerTouchListener();
    else
        removeTouchListener();
}

// Does nothing while a listener is held, so a changed mode or swallow flag takes effect only after
// removeTouchListener() has run.
void Layer::registerTouchListener()
{
    if (_touchListener || !_eventDispatcher)
        return;

    if (_touchMode == TouchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        if (!listener)
            return;
        listener->setSwallowTouches(_swallowsTouches);
        // The lambdas call virtual handlers, so a screen's overrides are reached without
        // registering anything themselves.
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        if (!listener)
            return;
        using Touches = const std::vector<Touch*>&;
        listener->onTouchesBegan = [this](Touches touches, Event* event) { onTouchesBegan(touches, event); };
        listener->onTouchesMoved = [this](Touches touches, Event* event) { onTouchesMoved(touches, event); };
        listener->onTouchesEnded = [this](Touches touches, Event* event) { onTouchesEnded(touches, event); };
        listener->onTouchesCancelled = [this](Touches touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // Registered last, with its callbacks already set, because the dispatcher ignores a listener
    // whose checkAvailable() is false at this point.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::removeTouchListener()
{
    if (_touchListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_touchListener);
    // Cleared because the dispatcher owns the listener, and because a pointer left here would make
    // registerTouchListener() return early.
    _touchListener = nullptr;
}

void Layer::setTouchMode(TouchMode mode)
{
    if (_touchMode == mode)
        return;
    _touchMode = mode;
    if (_touchEnabled) {
        // Off and on again: setTouchEnabled(true) alone would return at once, as the flag is
        // already true. The new listener is built from the mode stored just above.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    if (_swallowsTouches == swallowsTouches)
        return;
    // The flag is copied into a one-by-one listener when that is created, so a live listener has
    // to be replaced to see the change. In all-at-once mode the replacement behaves as before.
    _swallowsTouches = swallowsTouches;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;

    // Any old listener goes first in both directions, so switching on never leaves two registered.
    if (_keyboardListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;

    if (enabled && _eventDispatcher) {
        auto* listener = EventListenerKeyboard::create();
        if (!listener)
            return;
        listener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
        listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
        _keyboardListener = listener;
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    // The device is switched even when there is no dispatcher to register a listener with.
    Device::setAccelerometerEnabled(enabled);

    if (_accelerationListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;

    if (enabled && _eventDispatcher) {
        auto* listener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        if (!listener)
            return;
        _accelerationListener = listener;
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
}

// The interval is not stored. A call made before the layer is running or enabled is dropped and
// has to be repeated afterwards.
void Layer::setAccelerometerInterval(double interval)
{
    if (_accelerometerEnabled && _running)
        Device::setAccelerometerInterval(static_cast<float>(interval));
}

// Script handlers are not wired: no script engine receives layer input.
bool Layer::onTouchBegan(Touch*, Event*)
{
    // True claims the touch. With swallowing on, the default, a one-by-one layer that doesn't
    // override this keeps every touch it is offered from the listeners after it.
    return true;
}

void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// --- LayerColor ---------------------------------------------------------------

LayerColor::LayerColor() = default;
LayerColor::~LayerColor() = default;

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init()
{
    const Size size = windowSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size size = windowSize();
    return initWithColor(color, size.width, size.height);
}

// Sets the node's colour and opacity fields directly, then calls the virtual updateColor(), so a
// subclass must have its own colour inputs ready before calling this.
bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    setContentSize(windowSize());
    // Replaces the premultiplied default, because updateColor() stores colours that are not
    // multiplied by their alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;

    // Clears all corners, including the coordinates setContentSize() never writes; the call with
    // the final size below must follow to fill in the rest.
    for (Vec2& corner : _squareVertices)
        corner = Vec2::ZERO;

    updateColor();
    setContentSize(Size(width, height));

    // Without a GL view no program can be built yet; the first draw (run
    // by the renderer, with GL current) then takes the state.
    Director* director = Director::getInstance();
    if (director && director->getOpenGLView())
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

std::string LayerColor::getDescription() const
{
    return StringUtils::format("<LayerColor | Tag = %d>", _tag);
}

// Corner 0, the y of corner 1 and the x of corner 2 stay 0. A 200 by 100 layer gets (0, 0), (200,
// 0), (0, 100), (200, 100).
void LayerColor::setContentSize(const Size& size)
{
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

// Turns bytes into the 0 to 1 range, so 128 becomes about 0.502. onDraw() passes this array to GL
// on each draw, so no further upload is needed.
void LayerColor::updateColor()
{
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    // Captures the matrix by value because the function runs after draw() has returned. The
    // renderer gets the address of a member, so the layer must outlive the queued command.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        Vec4 corner;
        // The corners are brought through the model-view here on the CPU, as the shader used takes
        // positions without that matrix. Dividing by w leaves three plain coordinates.
        _modelViewTransform.transformVector(Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f),
                                            &corner);
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    // Covers a layer initialised before a GL view existed. If the state still can't be had, this
    // draw is skipped and the next one tries again.
    if (!_glProgramState)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    if (!_glProgramState)
        return;
    _glProgramState->applyGLProgram(transform);

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, GL reads the two pointers below as addresses in the layer's own
    // arrays. Stride 0 means the values are tightly packed.
    glDispatch.bindBuffer(GL_ARRAY_BUFFER, 0);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glDispatch.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDispatch.drawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (Renderer* renderer = _director ? _director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

// --- LayerGradient ------------------------------------------------------------

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, direction)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

// The gradient's fields are set before the base call, which runs updateColor() and reads them. The
// start alpha goes into _startOpacity while the node's opacity begins at 255, so that alpha is not
// applied twice.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = direction;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

// The corner colours are rebuilt at once, since drawing reads only those and not the opacity; the
// other gradient setters do the same.
void LayerGradient::setStartOpacity(uint8_t opacity)
{
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& direction)
{
    _alongVector = direction;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

// Weights each corner between the end colour (0) and the start colour (1) by its place along the
// direction. The node's displayed opacity scales both ends.
void LayerGradient::updateColor()
{
    LayerColor::updateColor();

    // A zero direction can't be normalised; returning here keeps the solid colour the base has
    // just written.
    const float length = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    if (length == 0.0f)
        return;

    // r is the square root of 2 and q is twice that, so (r + s) / q maps s from -r..r onto 0..1.
    constexpr float r = 1.4142135f;
    constexpr float q = 2.828427f;
    Vec2 u(_alongVector.x / length, _alongVector.y / length);
    if (_compressedInterpolation) {
        // Scales u until |x| + |y| equals r, so the extreme corners get exactly 0 and 1. For (0,
        // -1) u becomes (0, -1.414): the bottom corners weigh 0 and the top ones 1. Uncompressed
        // they would weigh about 0.146 and 0.854. An exact diagonal already has that sum and is
        // unchanged.
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * h2 * r, u.y * h2 * r);
    }

    const float opacity = _displayedOpacity / 255.0f;
    // Opacities multiply: a displayed opacity of 128 with a start opacity of 128 gives an alpha of
    // about 0.252.
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    opacity * _startOpacity / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                    opacity * _endOpacity / 255.0f);
    auto mix = [&](float c) {
        return Color4F(E.r + (S.r - E.r) * c, E.g + (S.g - E.g) * c, E.b + (S.b - E.b) * c, E.a + (S.a - E.a) * c);
    };

    // The signs follow the corner order (0, 0), (w, 0), (0, h), (w, h). Direction (1, 1) gives
    // weights 1, 0.5, 0.5 and 0, so the start colour sits at the origin and the end colour at the
    // opposite corner.
    _squareColors[0] = mix((r + u.x + u.y) / q);
    _squareColors[1] = mix((r - u.x + u.y) / q);
    _squareColors[2] = mix((r + u.x - u.y) / q);
    _squareColors[3] = mix((r - u.x - u.y) / q);
}

} // namespace ember
