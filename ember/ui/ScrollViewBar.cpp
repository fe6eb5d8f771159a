/*
 * Builds a rounded bar from three sprites, a body stretched to length and a half disc at either
 * end, and lays it out from the scroll view's sizes and container position. The view reports each
 * move through onScrolled, which recomputes length and place and, with auto-hide on, shows the bar
 * and rearms the hide timer. update then runs that timer down and fades the bar, except while a
 * touch is held. Layout is done along the bar's own y axis, and a horizontal bar is the same thing
 * turned by 90 degrees.
 */
#include "ember/ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFromBase64.h"
#include "ember/base/Log.h"

namespace ember::ui {

namespace {

// A white half disc 12 pixels wide, flat edge along the bottom row, edges
// softened through alpha (palette with transparency).
constexpr const char* kHalfCircleImage
    = "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAJ1BMVEX///////////////////////////////////////////////"
      "////"
      "9Ruv0SAAAADXRSTlMAFSpAVWqAlaq/1Or/"
      "Q7xX4wAAACxJREFUeNpjYGBgYOXi4eFiZQABRiATBLgYgRwoG8gDquGBA1aEBEiKBwkAAFhP"
      "AqcNYYynAAAAAElFTkSuQmCC";
constexpr const char* kHalfCircleKey = "/__halfCircleImage";

// A white opaque line 12 pixels wide, stretched into the bar's body.
constexpr const char* kBodyImage = "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///"
                                   "+nxBvIAAAAC0lEQVR42mNgQAIAAA0AAaPi+BkAAAAASUVORK5CYII=";
constexpr const char* kBodyKey = "/__bodyImage";

// The pictures are white, so tinting them gives exactly this colour.
const Color3B kDefaultColor(52, 65, 87);

} // namespace

// The view must already have its inner container, because init lays the bar out once and reads it.
// The bar comes back autoreleased, so the caller has to add or retain it.
ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction)
{
    if (!parent
        || (direction != ScrollView::Direction::VERTICAL && direction != ScrollView::Direction::HORIZONTAL)) {
        log("ScrollViewBar: a bar needs a view and the direction VERTICAL or HORIZONTAL");
        return nullptr;
    }
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _scrollView(parent), _direction(direction)
{
    // Colour and opacity are set on the bar alone; cascading carries them to the three sprites.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init()) return false;
    _upperHalfCircle = utils::createSpriteFromBase64Cached(kHalfCircleImage, kHalfCircleKey);
    _body = utils::createSpriteFromBase64Cached(kBodyImage, kBodyKey);
    if (!_upperHalfCircle || !_body) return false;
    // The lower cap reuses the upper cap's texture, rectangle and rotation flag, so no second
    // picture is needed.
    _lowerHalfCircle
        = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                    _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle) return false;
    // With the anchor on the flat edge, the flip makes this cap hang below y = 0 while the body
    // grows upwards from there.
    _lowerHalfCircle->setScaleY(-1.0f);
    for (Sprite* part : {_upperHalfCircle, _lowerHalfCircle, _body}) {
        part->setAnchorPoint(Vec2(0.5f, 0.0f));
        addProtectedChild(part);
    }
    setColor(kDefaultColor);
    // Needs the sprites, so it comes after they are added. It also shows the bar and arms the
    // timer, which the next two lines undo so that a new bar starts hidden.
    onScrolled(Vec2::ZERO);
    showOpacity(0);
    _autoHideRemainingTime = 0.0f;
    if (_direction == ScrollView::Direction::HORIZONTAL) setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
}

// Only stores the margins; the bar itself moves at the next onScrolled.
void ScrollViewBar::setPositionFromCorner(const Vec2& position)
{
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginForLength = position.y;
        _marginFromBoundary = position.x;
    } else {
        _marginForLength = position.x;
        _marginFromBoundary = position.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (_direction == ScrollView::Direction::VERTICAL) return {_marginFromBoundary, _marginForLength};
    return {_marginForLength, _marginFromBoundary};
}

void ScrollViewBar::setWidth(float width)
{
    // A body 12 wide asked to be 6 wide gets the scale 0.5. The caps scale evenly to stay round,
    // and the lower one takes the negative scale to stay flipped.
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const
{
    return _body->getBoundingBox().size.width;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    _autoHideEnabled = enabled;
    if (!_autoHideEnabled) {
        // A fade or a held touch in progress would otherwise keep the bar
        // hidden for good: nothing steps them while auto-hide is off.
        _autoHideRemainingTime = 0.0f;
        _touching = false;
    }
    // With auto-hide on this hides the bar until the next scroll; with it off, the two resets
    // above let the full opacity through.
    showOpacity(!_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f ? _opacity : 0);
}

void ScrollViewBar::update(float dt)
{
    ProtectedNode::update(dt);
    // A held touch stops the clock, so a bar that is showing stays visible until the finger lifts.
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) return;
    _autoHideRemainingTime -= dt;
    // Remaining time can exceed the hide time when the latter was lowered meanwhile; the bar then
    // keeps its opacity until the two meet, so the share never passes 1. Example: hide time 0.2,
    // one step of 0.05 leaves 0.15, a share of 0.75, and opacity 102 shows as 76.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        const float share = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        showOpacity(static_cast<uint8_t>(_opacity * share));
    }
}

void ScrollViewBar::onTouchBegan()
{
    if (_autoHideEnabled) _touching = true;
}

void ScrollViewBar::onTouchEnded()
{
    if (!_autoHideEnabled) return;
    _touching = false;
    // The fade starts once the finger has lifted.
    if (_autoHideRemainingTime > 0.0f) _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        showOpacity(_opacity);
    }

    const Layout* container = _scrollView->getInnerContainer();
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    const float inner = vertical ? container->getContentSize().height : container->getContentSize().width;
    const float view = vertical ? _scrollView->getContentSize().height : _scrollView->getContentSize().width;
    const float out = vertical ? outOfBoundary.y : outOfBoundary.x;
    // The container sits at zero or below while it covers the view, so the negated position is how
    // far the view is from the bottom or left end of the content.
    const float position = -(vertical ? container->getPosition().y : container->getPosition().x);

    // Content pulled past an edge counts twenty times over, so the bar
    // shrinks fast.
    const float lengthDenominator = inner + (out != 0.0f ? std::fabs(out) * 20.0f : 0.0f);
    // An empty view or container has nothing to show: no length rather than
    // a division by zero.
    const float length = lengthDenominator > 0.0f
        ? std::fabs(view - 2.0f * _marginForLength) * (view / lengthDenominator)
        : 0.0f;

    // The pull is added to the travel so that the ratio ends at exactly 1 past the far edge.
    // Example without a pull: view 200, inner 800, margin 20 give length 160 * 200 / 800 = 40; at
    // position 300 the ratio is 300 / 600 = 0.5 and the bar stands at 120 * 0.5 + 20 = 80.
    const float travel = inner - view + (out != 0.0f ? std::fabs(out) : 0.0f);
    const float ratio = travel == 0.0f ? 0.0f : std::clamp(position / travel, 0.0f, 1.0f);
    const float along = (view - length - 2.0f * _marginForLength) * ratio + _marginForLength;

    setLength(length);
    if (vertical)
        setPosition(_scrollView->getContentSize().width - _marginFromBoundary, along);
    else
        setPosition(along, _marginFromBoundary);
}

void ScrollViewBar::setLength(float length)
{
    _length = length;
    const float textureHeight = _body->getTextureRect().size.height;
    // The body is scaled from its texture height, and the upper cap must follow its top end. Both
    // caps lie outside this length, so the drawn bar is longer than getLength says.
    if (textureHeight > 0.0f) _body->setScaleY(length / textureHeight);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

} // namespace ember::ui
