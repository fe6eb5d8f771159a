/*
 * Lets callers read and write text without knowing whether a real label or its substitute is on
 * screen. The substitute is a private node type that stores the text and style it was given, and
 * the access functions tell the two apart by dynamic_cast. Because that type is visible here
 * alone, other code reaches its contents through these functions.
 */
#include "game/ui/BattleText.h"

#include <algorithm>
#include <new>

#include "ember/2d/Node.h"
#include "ember/2d/text/Label.h"

namespace {

// Keeps its text and style, sized to its box, so layouts and tests see
// what a drawn label would hold.
class TextStandIn final : public ember::Node
{
public:
    static TextStandIn* create(const std::string& text, const TextStyle& style)
    {
        auto* node = new (std::nothrow) TextStandIn();
        // The node is not in the autorelease pool yet, so a failed init is cleaned up with a plain
        // delete, which also accepts null.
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

ember::Node* makeTextStandIn(const std::string& text, const TextStyle& style)
{
    if (TextStandIn* node = TextStandIn::create(text, style)) return node;
    // A plain node can still be placed in a layout, but it holds no text: labelText returns an
    // empty string for it and labelStyle returns none.
    return ember::Node::create();
}

void setLabelText(ember::Node* label, const std::string& text)
{
    if (auto* drawn = dynamic_cast<ember::Label*>(label)) {
        drawn->setString(text);
    } else if (auto* standIn = dynamic_cast<TextStandIn*>(label)) {
        standIn->text = text;
    }
}

std::string labelText(const ember::Node* label)
{
    if (const auto* drawn = dynamic_cast<const ember::Label*>(label)) return drawn->getString();
    if (const auto* standIn = dynamic_cast<const TextStandIn*>(label)) return standIn->text;
    return {};
}

std::optional<TextStyle> labelStyle(const ember::Node* label)
{
    if (const auto* standIn = dynamic_cast<const TextStandIn*>(label)) return standIn->style;
    const auto* drawn = dynamic_cast<const ember::Label*>(label);
    if (!drawn) return std::nullopt;
    TextStyle style;
    style.fontSize = drawn->getTTFConfig().fontSize;
    style.box = drawn->getDimensions();
    style.horizontalAlignment = static_cast<int>(drawn->getHorizontalAlignment());
    style.verticalAlignment = static_cast<int>(drawn->getVerticalAlignment());
    // The outline width can stand in the font configuration or on the label itself, so the larger
    // one is taken: 2 in the one and 0 in the other gives 2.
    style.outline = std::max(drawn->getTTFConfig().outlineSize, static_cast<int>(drawn->getOutlineSize()));
    style.shadow = drawn->isShadowEnabled();
    style.shadowOffset = drawn->getShadowOffset();
    return style;
}
