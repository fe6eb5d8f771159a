#include "game/battle/BattleText.h"

#include <new>

#include "ember/2d/Node.h"

namespace {

// A label without glyphs: it keeps its text and style and is sized to its
// box, so layouts and tests see what a drawn label would hold.
class TextNode final : public ember::Node
{
public:
    static TextNode* create(const std::string& text, const TextStyle& style)
    {
        auto* node = new (std::nothrow) TextNode();
        if (!node || !node->init()) {
            delete node;
            return nullptr;
        }
        node->text = text;
        node->style = style;
        node->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
        node->setContentSize(style.box);
        node->autorelease();
        return node;
    }

    std::string text;
    TextStyle style;
};

} // namespace

ember::Node* makeLabel(const std::string& text, const TextStyle& style)
{
    if (TextNode* label = TextNode::create(text, style)) return label;
    // Allocation failed: a bare node keeps the tree whole.
    return ember::Node::create();
}

void setLabelText(ember::Node* label, const std::string& text)
{
    if (auto* node = dynamic_cast<TextNode*>(label)) node->text = text;
}

std::string labelText(const ember::Node* label)
{
    if (const auto* node = dynamic_cast<const TextNode*>(label)) return node->text;
    return {};
}
