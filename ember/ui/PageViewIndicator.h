// The row (or column) of dots under a page view, one per page, with one
// highlighted dot on the current page. Built-in white discs unless a texture
// is given.
#pragma once

#include <cstdint>
#include <string>

#include "ember/2d/ProtectedNode.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Vector.h"
#include "ember/ui/Layout.h"
#include "ember/ui/ScrollView.h"

namespace ember::ui {

class PageViewIndicator : public ProtectedNode
{
public:
    static PageViewIndicator* create();

    bool init() override;

    // HORIZONTAL lays the dots out in a row centred on the origin; any other
    // direction in a column running down from it.
    void setDirection(ScrollView::Direction direction);
    // Makes the number of dots `count`.
    void reset(std::ptrdiff_t count);
    // Puts the highlighted dot on dot `index`; out of range is ignored.
    void indicate(std::ptrdiff_t index);

    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    void setSelectedIndexColor(const Color3B& color);
    // An image file (LOCAL) or a sprite-frame name (PLIST) for the dots.
    void setIndexNodesTexture(const std::string& texName,
                              Layout::TextureResType type = Layout::TextureResType::LOCAL);

    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }

    static constexpr float kDefaultSpace = 23.0f;
    // The unselected dots show at 30 % of full opacity.
    static constexpr uint8_t kIndexNodeOpacity = 76;

private:
    PageViewIndicator() = default;

    Sprite* makeDot() const;
    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    void rearrange();
    // A new highlighted dot in the current look, in place of the old one.
    void rebuildCurrentIndexNode();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    Vector<Sprite*> _indexNodes;
    Sprite* _currentIndexNode = nullptr;
    std::ptrdiff_t _currentIndex = 0;
    float _spaceBetweenIndexNodes = kDefaultSpace;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor = Color3B::WHITE;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    Layout::TextureResType _indexNodesTexType = Layout::TextureResType::LOCAL;
};

} // namespace ember::ui
