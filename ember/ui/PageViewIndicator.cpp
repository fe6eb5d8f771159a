/*
 * Draws one dim dot per page and a separate highlighted dot that is moved on top of one of them. A
 * change of count, direction, spacing or scale goes through rearrange(), which places the dots and
 * then puts the highlight back on its index. The highlight exists from init() on and is hidden
 * while there are no dots.
 */
#include "ember/ui/PageViewIndicator.h"

#include <algorithm>
#include <new>

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFromBase64.h"

namespace ember::ui {

namespace {

// A white disc 32 pixels across, edges softened through alpha (8-bit grey
// with alpha).
constexpr const char* kCircleImage
    = "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAArUlEQVR42t2VyxHDIAxEVQIlUIJLoiNKoBRKoBSXsJbDMLEnJLa1"
      "OuVxAsQOAn0EMhkBCQUVg6qzpKsT28+lqMbfKLr7UyAg44p8vsnx+IKGOzS1nAgsWHGX9S1hOX6SGL43PKX1t+gCGRbyEIiwErtA"
      "MQuUXSCAIYiGKENiHHg5IYeUsVAFJH8hQD8i/Y10INGhTCeTQzrTBcWhpNFF1aGsOzQWh9bm0FwN7X0DYAge/kxFRJwAAAAASUVO"
      "RK5CYII=";

// The highlighted dot draws above the others.
constexpr int kCurrentIndexNodeZOrder = 1;

} // namespace

PageViewIndicator* PageViewIndicator::create()
{
    auto* indicator = new (std::nothrow) PageViewIndicator();
    if (indicator && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

bool PageViewIndicator::init()
{
    if (!ProtectedNode::init()) return false;
    rebuildCurrentIndexNode();
    // Without a highlighted dot the indicator counts as failed, and create() returns null.
    return _currentIndexNode != nullptr;
}

Sprite* PageViewIndicator::makeDot() const
{
    if (_useDefaultTexture) return utils::createSpriteFromBase64(kCircleImage);
    if (_indexNodesTexType == Layout::TextureResType::PLIST)
        return Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    return Sprite::create(_indexNodesTextureFile);
}

void PageViewIndicator::rebuildCurrentIndexNode()
{
    // The new dot is made before the old one is removed, so a texture that cannot be loaded leaves
    // the old highlight in place.
    Sprite* dot = makeDot();
    if (!dot) return;
    if (_currentIndexNode) removeProtectedChild(_currentIndexNode);
    _currentIndexNode = dot;
    _currentIndexNode->setScale(_indexNodesScale);
    // The position is not set here; the next indicate() with a valid index does that.
    _currentIndexNode->setVisible(!_indexNodes.empty());
    addProtectedChild(_currentIndexNode, kCurrentIndexNodeZOrder);
}

void PageViewIndicator::setDirection(ScrollView::Direction direction)
{
    _direction = direction;
    rearrange();
}

void PageViewIndicator::reset(std::ptrdiff_t count)
{
    while (static_cast<std::ptrdiff_t>(_indexNodes.size()) < count) {
        const size_t before = _indexNodes.size();
        increaseNumberOfPages();
        // A dot that cannot be made (a missing texture) ends the growth.
        if (_indexNodes.size() == before) break;
    }
    // A negative count is treated as zero. Without the max() the loop would never end, because
    // decreaseNumberOfPages() does nothing on an empty row.
    while (static_cast<std::ptrdiff_t>(_indexNodes.size()) > std::max<std::ptrdiff_t>(count, 0))
        decreaseNumberOfPages();
    rearrange();
    if (_currentIndexNode) _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::indicate(std::ptrdiff_t index)
{
    // The remembered index is left alone too, so it survives a time without dots.
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(_indexNodes.size())) return;
    _currentIndex = index;
    if (_currentIndexNode)
        _currentIndexNode->setPosition(_indexNodes.at(static_cast<size_t>(index))->getPosition());
}

void PageViewIndicator::increaseNumberOfPages()
{
    Sprite* dot = makeDot();
    if (!dot) return;
    dot->setColor(_indexNodesColor);
    dot->setScale(_indexNodesScale);
    dot->setOpacity(kIndexNodeOpacity);
    addProtectedChild(dot);
    _indexNodes.pushBack(dot);
}

void PageViewIndicator::decreaseNumberOfPages()
{
    if (_indexNodes.empty()) return;
    // Which dot goes does not matter, as they look alike and reset() rearranges the rest.
    removeProtectedChild(_indexNodes.front());
    _indexNodes.erase(size_t {0});
}

void PageViewIndicator::rearrange()
{
    if (_indexNodes.empty()) return;
    const bool horizontal = _direction == ScrollView::Direction::HORIZONTAL;
    const Size& dotSize = _indexNodes.front()->getContentSize();
    const float s = horizontal ? dotSize.width : dotSize.height;
    const auto n = static_cast<float>(_indexNodes.size());
    // Three dots of 32 with gaps of 23 take 96 + 46 = 142, so the first centre is at 16 - 71 = -55
    // and the others at 0 and 55. A column negates the value, which puts the first dot at the top.
    const float total = s * n + _spaceBetweenIndexNodes * (n - 1.0f);
    float p = s / 2.0f - total / 2.0f;
    for (Sprite* dot : _indexNodes) {
        const Size& size = dot->getContentSize();
        dot->setPosition(horizontal ? Vec2(p, size.height / 2.0f) : Vec2(size.width / 2.0f, -p));
        p += s + _spaceBetweenIndexNodes;
    }
    // The highlight has to follow its dot to the new place. If the row shrank from five dots to
    // three, a remembered index of 4 becomes 2.
    indicate(std::min(_currentIndex, static_cast<std::ptrdiff_t>(_indexNodes.size()) - 1));
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space)
{
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageViewIndicator::setIndexNodesScale(float scale)
{
    _indexNodesScale = scale;
    for (Sprite* dot : _indexNodes) dot->setScale(scale);
    if (_currentIndexNode) _currentIndexNode->setScale(scale);
    rearrange();
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color)
{
    _indexNodesColor = color;
    for (Sprite* dot : _indexNodes) dot->setColor(color);
}

void PageViewIndicator::setSelectedIndexColor(const Color3B& color)
{
    // The colour is kept only in the node itself, which is why setIndexNodesTexture() carries it
    // over to the new one.
    if (_currentIndexNode) _currentIndexNode->setColor(color);
}

void PageViewIndicator::setIndexNodesTexture(const std::string& texName, Layout::TextureResType type)
{
    _useDefaultTexture = false;
    _indexNodesTextureFile = texName;
    _indexNodesTexType = type;
    const auto count = static_cast<std::ptrdiff_t>(_indexNodes.size());
    // Removes the dots with the old texture. With no dots left rearrange() returns early, so the
    // current index is kept and the final reset() puts the highlight back on it.
    reset(0);
    // Must be read before the rebuild, which replaces the node holding the colour.
    const Color3B selected = _currentIndexNode ? _currentIndexNode->getColor() : Color3B::WHITE;
    rebuildCurrentIndexNode();
    setSelectedIndexColor(selected);
    reset(count);
}

} // namespace ember::ui
