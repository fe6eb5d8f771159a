/*
 * Builds a menu and runs its touch handling. Creation ends in initWithArray, which adds the items
 * as children and registers one touch listener bound to the menu. A touch then passes through
 * began, moved and ended or cancelled, which share _state and _selectedItem: began refuses a touch
 * unless _state is WAITING, and the later handlers work on what it stored. _selectedItem holds no
 * reference of its own, so the removal methods clear it, and onExit ends a touch still being
 * tracked.
 */
#include "ember/2d/menu/Menu.h"

#include <new>

#include "ember/2d/Camera.h"
#include "ember/2d/TouchHandlerBinding.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"

namespace ember {

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items)
{
    Vector<MenuItem*> list(items.size());
    for (MenuItem* item : items) {
        if (!item)
            break;
        list.pushBack(item);
    }
    return createWithArray(list);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

Menu::~Menu()
{
    // Gives back the reference initWithArray took with retain.
    safeRelease(_listener);
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;

    const Size winSize = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    // With the anchor ignored for position, this places the origin: in a 960 by 640 window it is
    // (480, 320), and an item at (0, 0) sits at that point.
    setPosition(winSize.width / 2.0f, winSize.height / 2.0f);

    int z = 0;
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    _listener = EventListenerTouchOneByOne::create();
    if (!_listener)
        return false;
    // Held here as well, so that the tracked touch can be dropped on exit
    // even after someone cleared the dispatcher.
    _listener->retain();
    _listener->setSwallowTouches(true);
    bindTouchHandlers(_listener, this);
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

std::string Menu::getDescription() const
{
    return "<Menu | Tag = " + std::to_string(_tag) + ">";
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera)
{
    const Vec2 location = touch->getLocation();
    // Items an ancestor clips from sight there are not under the finger.
    if (!isTouchInsideAncestorClips(location, camera))
        return nullptr;
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Size& size = item->getContentSize();
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(),
                                Rect(0.0f, 0.0f, size.width, size.height)))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (_state != State::WAITING || !_visible || !camera || !_enabled)
        return false;
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;

    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem)
        return false;
    _state = State::TRACKING_TOUCH;
    // Kept for the moves, so that the whole touch is tested against the camera it began under,
    // whichever camera is being visited later.
    _selectingCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    MenuItem* current = getItemForTouch(touch, _selectingCamera);
    // Staying on one item causes no repeated calls. Sliding from A to B unselects A and selects B;
    // sliding off both leaves null, so lifting there activates nothing.
    if (current == _selectedItem)
        return;
    if (_selectedItem)
        _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem)
        _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*)
{
    // The item's callback may remove or release the menu.
    retain();
    // No new hit test is made: the item that began or the last move left selected is the one
    // activated.
    if (_selectedItem) {
        _selectedItem->unselected();
        // Unselecting may have removed the item from the menu.
        if (_selectedItem)
            _selectedItem->activate();
    }
    // Reset after the callback, so while the menu stays on stage a touch beginning during the
    // callback is refused.
    _state = State::WAITING;
    _selectingCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    retain();
    if (_selectedItem)
        _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Cleared before the base call, which may drop the last reference to the item.
    if (child && child == _selectedItem)
        _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::abandonTrackedTouch()
{
    // After a finished touch _selectedItem may still point to the last item; without this check
    // leaving the stage would unselect it again.
    if (_state != State::TRACKING_TOUCH)
        return;
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem = nullptr;
    }
    _state = State::WAITING;
    _selectingCamera = nullptr;
    // The end of that touch must not reach the menu should it come back
    // before the finger lifts.
    _listener->clearClaimedTouches();
}

void Menu::setSwallowsTouches(bool swallows)
{
    // The listener exists only once initWithArray has run, and that turns swallowing on, so a
    // derived menu calls this afterwards.
    if (_listener)
        _listener->setSwallowTouches(swallows);
}

void Menu::onExit()
{
    abandonTrackedTouch();
    Layer::onExit();
}

} // namespace ember
