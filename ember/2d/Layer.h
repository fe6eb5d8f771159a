// Layers: the node every game screen derives from. A layer covers the window
// and can register itself for touches, keys and the accelerometer; each
// switch registers a scene-graph listener whose callbacks call the layer's
// virtual handlers, which screens override. LayerColor fills its rectangle
// with one colour, LayerGradient with a two-colour gradient.
#pragma once

#include <string>
#include <vector>

#include "ember/2d/Node.h"
#include "ember/base/EventKeyboard.h"
#include "ember/math/Colors.h"
#include "ember/math/Vec3.h"
#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

class Layer : public Node
{
public:
    // How a touch-enabled layer receives touches.
    enum class TouchMode : int
    {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    static Layer* create();

    // Content size = the director's window size.
    bool init() override;
    std::string getDescription() const override;

    // Registers (or removes) a touch listener of the current mode.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A change re-registers the listener when touch is on.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    // Passed to a one-by-one listener; a change re-registers it.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    // Also switches the device's accelerometer.
    virtual void setAccelerometerEnabled(bool enabled);
    // Forwards to the device only while enabled and running.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

    // Handlers the listeners call. The base claims every one-by-one touch
    // and ignores the rest.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    // The registered listeners (owned by the event dispatcher); null when
    // the switch is off.
    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();
    ~Layer() override;

private:
    void registerTouchListener();
    void removeTouchListener();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

// What blends its drawing with a pair of GL factors.
class BlendProtocol
{
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

// A layer that fills its rectangle with one colour (the node's displayed
// colour and opacity).
class LayerColor : public Layer, public BlendProtocol
{
public:
    // Transparent black over the window.
    static LayerColor* create();
    // The colour over the window.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    std::string getDescription() const override;

    void setContentSize(const Size& size) override;
    void changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
    void changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

    void updateColor() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Corners in triangle-strip order: (0, 0), (w, 0), (0, h), (w, h).
    const Vec2* getCornerPositions() const { return _squareVertices; }
    const Color4F* getCornerColors() const { return _squareColors; }
    // The corners times the model-view of the last draw.
    const Vec3* getTransformedCorners() const { return _noMVPVertices; }

protected:
    LayerColor();
    ~LayerColor() override;

    // Run by the renderer at the command's turn.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

// A layer filled with a gradient from the start colour (the node's colour)
// to the end colour along a direction.
class LayerGradient : public LayerColor
{
public:
    // Opaque black to opaque black, downwards.
    static LayerGradient* create();
    // Downwards from `start` to `end`.
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& direction);

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction);

    std::string getDescription() const override;

    void updateColor() override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // The gradient runs along this direction; (0, 0) gives a solid colour.
    void setVector(const Vec2& direction);
    const Vec2& getVector() const { return _alongVector; }
    // Stretches the gradient so that a diagonal still reaches the full
    // colours at the corners.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient() = default;
    ~LayerGradient() override = default;

private:
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    bool _compressedInterpolation = true;
};

} // namespace ember
