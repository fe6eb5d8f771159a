/*
 * Joins a widget, with its background and touch handling, to the implementation that holds the
 * text and runs the platform's field. Setters and getters pass to _impl, and node changes go to
 * the base first and then to it. _impl is null until initWithSizeAndBackgroundSprite makes it, so
 * calls before that do nothing there or return a default. A tap opens the keyboard, whose
 * notifications come back here and become a request to move the view.
 */
#include "ember/ui/EditBox.h"

#include <new>

#include "ember/math/AffineTransform.h"
#include "ember/ui/EditBoxImpl.h"
#include "ember/ui/Scale9Sprite.h"

namespace ember::ui {

namespace {

// Room kept between the keyboard and the box it would cover.
constexpr float kKeyboardMargin = 4.0f;
// How often the platform field may follow the box.
constexpr float kPositionCheckInterval = 0.1f;

} // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite*, Scale9Sprite*)
{
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalBackground)) {
        box->autorelease();
        return box;
    }
    // Init can fail before _impl exists; the destructor then deletes null, which does nothing, as
    // does this line after a failed allocation.
    delete box;
    return nullptr;
}

EditBox::~EditBox()
{
    // This body runs before the Widget part is torn down, so the implementation goes while its box
    // is still a node.
    delete _impl;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background)
{
    if (!Widget::init()) return false;
    // The base comes up first because the implementation adds its labels to the box as children
    // while it is set up.
    _impl = createEditBoxImpl(this);
    _impl->initWithSize(size);
    // This places the labels by the box's content size, which is not set yet; setContentSize below
    // reaches the implementation and places them again with the real size.
    _impl->setInputMode(InputMode::ANY);

    _background = background;
    setContentSize(size);
    setPosition(Vec2::ZERO);
    if (_background) {
        _background->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
        _background->setPreferredSize(size);
        addProtectedChild(_background);
    }

    setTouchEnabled(true);
    addTouchEventListener([this](Ref*, TouchEventType type) {
        if (type == TouchEventType::ENDED) openKeyboard();
    });
    return true;
}

// --- forwarding --------------------------------------------------------------------

void EditBox::setDelegate(EditBoxDelegate* delegate)
{
    if (_impl) _impl->setDelegate(delegate);
}

EditBoxDelegate* EditBox::getDelegate() const
{
    return _impl ? _impl->getDelegate() : nullptr;
}

void EditBox::setText(const char* text)
{
    // A null pointer must stop here: the implementation takes a std::string, which cannot be built
    // from null. setPlaceHolder passes its pointer on because the implementation checks it.
    if (_impl && text) _impl->setText(text);
}

std::string EditBox::getText() const
{
    return _impl ? _impl->getText() : std::string();
}

void EditBox::setPlaceHolder(const char* text)
{
    if (_impl) _impl->setPlaceHolder(text);
}

std::string EditBox::getPlaceHolder() const
{
    return _impl ? _impl->getPlaceHolder() : std::string();
}

void EditBox::setFont(const std::string& fontName, int fontSize)
{
    if (_impl) _impl->setFont(fontName, fontSize);
}

void EditBox::setPlaceholderFont(const std::string& fontName, int fontSize)
{
    if (_impl) _impl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setFontColor(const Color3B& color)
{
    if (_impl) _impl->setFontColor(Color4B(color, 255));
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    if (_impl) _impl->setPlaceholderFontColor(Color4B(color, 255));
}

void EditBox::setInputMode(InputMode mode)
{
    if (_impl) _impl->setInputMode(mode);
}

void EditBox::setInputFlag(InputFlag flag)
{
    if (_impl) _impl->setInputFlag(flag);
}

void EditBox::setReturnType(KeyboardReturnType type)
{
    if (_impl) _impl->setReturnType(type);
}

void EditBox::setMaxLength(int maxLength)
{
    if (_impl) _impl->setMaxLength(maxLength);
}

int EditBox::getMaxLength() const
{
    // Without an implementation the answer is -1, which reads as no limit.
    return _impl ? _impl->getMaxLength() : -1;
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment)
{
    if (_impl) _impl->setTextHorizontalAlignment(alignment);
}

void EditBox::setTextPadding(float padding)
{
    if (_impl) _impl->setTextPadding(padding);
}

float EditBox::getTextPadding() const
{
    return _impl ? _impl->getTextPadding() : kDefaultTextPadding;
}

void EditBox::openKeyboard()
{
    // A delegate may take the box off the stage as editing begins or ends;
    // the implementation is the box's and must outlive its own call.
    const KeepAlive keep(this);
    if (_impl) _impl->openKeyboard();
}

void EditBox::closeKeyboard()
{
    const KeepAlive keep(this);
    if (_impl) _impl->closeKeyboard();
}

bool EditBox::isEditing() const
{
    return _impl && _impl->isEditing();
}

// --- node overrides ------------------------------------------------------------------

std::string EditBox::getDescription() const
{
    return "EditBox";
}

void EditBox::setPosition(const Vec2& position)
{
    Widget::setPosition(position);
    if (_impl) _impl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint)
{
    Widget::setAnchorPoint(anchorPoint);
    if (_impl) _impl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    if (_impl) _impl->setContentSize(size);
}

void EditBox::setVisible(bool visible)
{
    Widget::setVisible(visible);
    if (_impl) _impl->setVisible(visible);
}

void EditBox::onEnter()
{
    Widget::onEnter();
    if (_impl) _impl->onEnter();
    schedule(schedule_selector(&EditBox::checkPosition), kPositionCheckInterval);
}

void EditBox::onExit()
{
    Widget::onExit();
    // The field belongs to the platform and not to the node tree, so leaving the stage has to
    // close it explicitly.
    if (_impl) _impl->closeKeyboard();
}

void EditBox::checkPosition(float delta)
{
    if (_impl) _impl->updatePosition(delta);
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    if (_impl) _impl->draw(renderer, transform, flags);
}

void EditBox::onSizeChanged()
{
    Widget::onSizeChanged();
    // Only marks the background; adaptRenderers resizes it later, so several size changes in
    // between cost one resize.
    _backgroundSizeDirty = true;
}

void EditBox::adaptRenderers()
{
    if (!_backgroundSizeDirty || !_background) return;
    _background->setPreferredSize(_contentSize);
    _background->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backgroundSizeDirty = false;
}

// --- keyboard ----------------------------------------------------------------------

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // A desktop keyboard takes no room on the screen.
    if (info.end.size.width <= 0.0f || info.end.size.height <= 0.0f) return;
    Rect box = RectApplyTransform(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
                                  getNodeToWorldTransform());
    // The box moves down by the margin instead of growing. With its bottom at 100 and the
    // keyboard's top at 98, the bottom counts as 96, the two intersect and the height is 98 - 96 =
    // 2; moved up by 2, the box ends 4 above the keyboard.
    box.origin.y -= kKeyboardMargin;
    if (!box.intersectsRect(info.end)) return;
    _adjustHeight = info.end.getMaxY() - box.getMinY();
    if (_impl) _impl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    // The sign turns the move round: a height of 2 is sent as -2.
    if (_impl) _impl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

} // namespace ember::ui
