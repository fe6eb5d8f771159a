#include "ScreenSurvey.h"

#include <cxxabi.h>

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <typeinfo>

#include "ember/2d/ProtectedNode.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/text/FontAtlas.h"
#include "ember/2d/text/Label.h"
#include "ember/base/StringUtils.h"
#include "ember/renderer/Texture2D.h"
#include "ember/ui/Layout.h"
#include "game/battle/board/BattleConstants.h"

namespace inspector = ember::ui::inspector;
using ember::Label;

namespace {

constexpr std::size_t kShownTextLength = 40;
// The smallest picture, as a share of the view, that counts as a panel of
// what is laid over a shade.
constexpr double kPanelShare = 0.02;
// The language's own pictures (captions drawn in each language) come from
// its folder; one larger than this share of the view is a backdrop with
// words somewhere on it, not a caption.
constexpr const char* kLanguageFolder = "local/";
constexpr double kWordPictureShare = 0.05;
// A picture under a label's first letter more than this many times as high
// as the letter is a panel or a backdrop, not a box or an icon in its row.
constexpr int kStartPictureRows = 8;

std::string shortKind(const ember::Node* node)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status), std::free);
    std::string kind = status == 0 && demangled ? demangled.get() : typeid(*node).name();
    if (const std::size_t colons = kind.rfind("::"); colons != std::string::npos) kind = kind.substr(colons + 2);
    return kind;
}

const ember::Node* namedAncestor(const ember::Node* node)
{
    for (const ember::Node* up = node ? node->getParent() : nullptr; up; up = up->getParent())
        if (!up->getName().empty()) return up;
    return nullptr;
}

std::string quoted(const std::string& text)
{
    return quotedText(text, kShownTextLength);
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

Rgb toRgb(const ember::Color3B& c)
{
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

Rgb tinted(const Rgb& colour, const ember::Color3B& tint)
{
    return {colour.r * tint.r / 255.0, colour.g * tint.g / 255.0, colour.b * tint.b / 255.0};
}

std::optional<PixelRect> windowBox(const ember::Node* node, const ember::Rect& local)
{
    return inspector::windowRectOf(node, local);
}

std::optional<PixelRect> windowBox(const ember::Node* node)
{
    return windowBox(node, ember::Rect(ember::Vec2::ZERO, node->getContentSize()));
}

// Each letter's quad in the label's own space, as the label lays them out.
std::vector<ember::Rect> letterQuads(Label* label)
{
    std::vector<ember::Rect> quads;
    const Label::LabelType type = label->getLabelType();
    if (type == Label::LabelType::STRING_TEXTURE) {
        if (ember::Sprite* text = label->getTextSprite()) quads.push_back(text->getBoundingBox());
        return quads;
    }
    ember::FontAtlas* atlas = label->getFontAtlas();
    if (!atlas) return quads;
    const std::vector<float>& offsets = label->getLinesOffsetX();
    // The records outlive a shorter text set later: only the first ones
    // belong to the letters shown now.
    const std::vector<Label::LetterInfo>& letters = label->getLettersInfo();
    const std::size_t shown = std::min(letters.size(), static_cast<std::size_t>(std::max(label->getStringLength(), 0)));
    for (std::size_t i = 0; i < shown; ++i) {
        const Label::LetterInfo& info = letters[i];
        if (!info.valid || info.utf16Char == u' ' || info.utf16Char == u'\n') continue;
        const ember::FontLetterDefinition* letter = atlas->findLetterDefinition(info.utf16Char);
        if (!letter || letter->width <= 0 || letter->height <= 0) continue;
        const float offsetX = static_cast<std::size_t>(info.lineIndex) < offsets.size() ? offsets[info.lineIndex] : 0;
        const float top = info.positionY + label->getLetterOffsetY();
        quads.emplace_back(info.positionX + offsetX, top - letter->height, letter->width, letter->height);
    }
    return quads;
}

class Surveyor
{
public:
    explicit Surveyor(ScreenSurvey& survey) : _survey(survey) {}

    void visit(ember::Node* node, PixelRect clip)
    {
        if (!node->isVisible()) return;
        if (auto* layout = dynamic_cast<ember::ui::Layout*>(node); layout && layout->isClippingEnabled()) {
            const std::optional<PixelRect> box = windowBox(layout);
            clip = box ? intersection(clip, *box) : PixelRect{};
        }
        auto* picture = dynamic_cast<ember::Sprite*>(node);
        if (picture) _pictures.push_back(picture);

        // In the order the renderer draws them: children behind, the node,
        // the rest.
        node->sortAllChildren();
        const auto& children = node->getChildren();
        std::size_t i = 0;
        for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) visit(children.at(i), clip);
        _order[node] = {node->getGlobalZOrder(), ++_index};
        if (picture && picture->getDisplayedOpacity() > 0) _drawn.push_back(picture);
        if (auto* label = dynamic_cast<Label*>(node)) addLabel(label, clip);
        else if (auto* item = dynamic_cast<ember::MenuItem*>(node)) addDisabled(item);
        for (; i < children.size(); ++i) visit(children.at(i), clip);
        if (auto* holder = dynamic_cast<ember::ProtectedNode*>(node))
            for (ember::Node* child : holder->getProtectedChildren()) visit(child, clip);

        if (picture) _pictures.pop_back();
    }

    // For each label, the pictures drawn after it over its letters (not its
    // own: a label's pictures are its letters).
    void findPicturesOver()
    {
        for (SurveyedLabel& label : _survey.labels) {
            const DrawOrder below = _order[label.node];
            for (ember::Sprite* picture : _drawn) {
                if (!below.isBelow(_order[picture]) || isAncestor(label.node, picture)) continue;
                const std::optional<PixelRect>& box = drawnBox(picture);
                if (!box || isEmpty(*box)) continue;
                const bool meets = std::any_of(label.letters.begin(), label.letters.end(), [&](const PixelRect& letter) {
                    return !isEmpty(intersection(letter, *box));
                });
                if (meets) label.picturesOver.emplace_back(*box, describeNode(picture));
            }
        }
    }

    // For each label, the plate it is written on and what that plate lies
    // on (see SurveyedLabel).
    void findGrounds()
    {
        for (SurveyedLabel& label : _survey.labels) {
            const PixelRect middle{label.textBox.x + label.textBox.width / 2,
                                   label.textBox.y + label.textBox.height / 2, 1, 1};
            const ember::Sprite* ground = lastDrawnUnder(label.node, middle, nullptr);
            if (!ground) continue;
            const PixelRect groundBox = *drawnBox(ground);
            label.ground = groundBox;
            label.groundSubject = describeNode(ground);
            const PixelRect groundMiddle{groundBox.x + groundBox.width / 2, groundBox.y + groundBox.height / 2, 1, 1};
            if (const ember::Sprite* base = lastDrawnUnder(ground, groundMiddle, &groundBox)) {
                label.groundBase = *drawnBox(base);
                label.groundBaseSubject = describeNode(base);
            }
        }
    }

    // For each label, the pictures drawn before it under its first letter
    // (see SurveyedLabel::picturesAtStart), grouped so that no two boxes of
    // a group meet.
    void findPicturesAtStart()
    {
        std::vector<std::pair<ember::Sprite*, PixelRect>> grouped;
        std::vector<std::size_t> groupOf;
        for (SurveyedLabel& label : _survey.labels) {
            if (label.onBoard || label.letters.empty()) continue;
            // A box of the caption's row hangs with it from the panel or the
            // button that holds it; words written straight on the screen
            // (a banner crossing it) have no row of their own.
            const ember::Node* holder = holderOf(label.node);
            if (!holder) continue;
            const PixelRect& start = label.letters.front();
            const DrawOrder above = _order[label.node];
            for (ember::Sprite* picture : _drawn) {
                // The battle's board moves its units and their bars under
                // the words laid over it: none of them is a box of theirs.
                if (!_order[picture].isBelow(above) || isAncestor(picture, label.node) || !isAncestor(holder, picture) ||
                    onBoard(picture))
                    continue;
                const std::optional<PixelRect>& box = drawnBox(picture);
                if (!box || isEmpty(intersection(*box, start)) || liesWithin(_survey.view, *box)) continue;
                if (box->height > kStartPictureRows * start.height) continue;
                std::size_t group = 0;
                const auto known = std::find_if(grouped.begin(), grouped.end(),
                                                [&](const auto& entry) { return entry.first == picture; });
                if (known != grouped.end()) {
                    group = groupOf[static_cast<std::size_t>(known - grouped.begin())];
                } else {
                    // The first group none of whose boxes meets this one.
                    for (;; ++group) {
                        bool meets = false;
                        for (std::size_t i = 0; i < grouped.size() && !meets; ++i)
                            meets = groupOf[i] == group && !isEmpty(intersection(grouped[i].second, *box));
                        if (!meets) break;
                    }
                    grouped.emplace_back(picture, *box);
                    groupOf.push_back(group);
                    if (group >= _survey.pictureGroups.size()) _survey.pictureGroups.resize(group + 1);
                    _survey.pictureGroups[group].push_back(picture);
                }
                label.picturesAtStart.push_back({*box, describeNode(picture), group});
            }
        }
    }

    // The pictures of words drawn (see ScreenSurvey::wordPictures).
    void findWordPictures()
    {
        const double viewArea = static_cast<double>(_survey.view.width) * _survey.view.height;
        for (ember::Sprite* picture : _drawn) {
            const ember::Texture2D* texture = picture->getTexture();
            if (!texture || texture->getPath().find(kLanguageFolder) == std::string::npos) continue;
            const std::optional<PixelRect>& box = drawnBox(picture);
            if (!box || isEmpty(*box) || static_cast<double>(box->width) * box->height > kWordPictureShare * viewArea)
                continue;
            _survey.wordPictures.emplace_back(*box, describeNode(picture));
        }
    }

    // Sets apart the labels and drops the disabled buttons a shade is drawn
    // over: they are not there to be read while it is up.
    void setShadedApart()
    {
        auto shadeOver = [&](const ember::Node* node, const PixelRect& box) -> std::optional<std::size_t> {
            const DrawOrder below = _order[node];
            // What of it lies past the window's edge is under nothing.
            const PixelRect inView = intersection(box, _survey.view);
            for (std::size_t i = 0; i < _survey.claims.size(); ++i) {
                const inspector::TouchClaim& shade = _survey.claims[i];
                if (isShade(shade, _survey.view) && !isAncestor(shade.node, node) &&
                    below.isBelow(_order[shade.node]) && !isEmpty(inView) && liesWithin(inView, shade.shown))
                    return i;
            }
            return std::nullopt;
        };
        std::vector<SurveyedLabel> shown;
        for (SurveyedLabel& label : _survey.labels) {
            if (const std::optional<std::size_t> shade = shadeOver(label.node, label.textBox))
                _survey.shaded.push_back({std::move(label), *shade, overlayOver(_survey.claims[*shade].node)});
            else
                shown.push_back(std::move(label));
        }
        _survey.labels = std::move(shown);
        std::erase_if(_survey.disabledButtons,
                      [&](const SurveyedButton& button) { return shadeOver(button.node, button.box).has_value(); });
    }

private:
    // A drawn picture's box in window pixels, worked out once: the passes
    // over the labels ask for every picture's box again for each label.
    const std::optional<PixelRect>& drawnBox(const ember::Sprite* picture)
    {
        auto found = _drawnBoxes.find(picture);
        if (found == _drawnBoxes.end()) found = _drawnBoxes.emplace(picture, windowBox(picture)).first;
        return found->second;
    }

    // The box of the panels drawn over `shade`: pictures of some size, not
    // as large as the view (backdrops, other shades), nor as small as a
    // button sticking out of a panel's corner.
    PixelRect overlayOver(const ember::Node* shade)
    {
        const double viewArea = static_cast<double>(_survey.view.width) * _survey.view.height;
        PixelRect box;
        const DrawOrder below = _order[shade];
        for (ember::Sprite* picture : _drawn) {
            if (!below.isBelow(_order[picture])) continue;
            const std::optional<PixelRect>& shown = drawnBox(picture);
            if (!shown || liesWithin(_survey.view, *shown)) continue;
            const PixelRect inView = intersection(*shown, _survey.view);
            if (static_cast<double>(inView.width) * inView.height < kPanelShare * viewArea) continue;
            box = unionOf(box, inView);
        }
        return box;
    }

    // The picture drawn last before `node` whose box holds `point`, not as
    // large as the view and, when `largerThan` is given, larger than it.
    const ember::Sprite* lastDrawnUnder(const ember::Node* node, const PixelRect& point, const PixelRect* largerThan)
    {
        const auto order = _order[node];
        const ember::Sprite* found = nullptr;
        auto foundOrder = order;
        for (ember::Sprite* picture : _drawn) {
            const DrawOrder at = _order[picture];
            if (!at.isBelow(order) || (found && !foundOrder.isBelow(at))) continue;
            const std::optional<PixelRect>& box = drawnBox(picture);
            if (!box || isEmpty(*box) || !liesWithin(point, *box) || liesWithin(_survey.view, *box)) continue;
            if (largerThan && static_cast<long>(box->width) * box->height <=
                                  static_cast<long>(largerThan->width) * largerThan->height)
                continue;
            found = picture;
            foundOrder = at;
        }
        return found;
    }

    void addLabel(Label* label, const PixelRect& clip)
    {
        const std::string& text = label->getString();
        if (isBlank(text) || label->getDisplayedOpacity() == 0) return;
        SurveyedLabel surveyed;
        surveyed.node = label;
        surveyed.text = text;
        surveyed.globalZ = label->getGlobalZOrder();
        surveyed.clip = clip;
        for (const ember::Rect& quad : letterQuads(label)) {
            const std::optional<PixelRect> box = windowBox(label, quad);
            if (!box || isEmpty(*box)) continue;
            surveyed.textBox = unionOf(surveyed.textBox, *box);
            if (!isEmpty(intersection(*box, clip))) surveyed.letters.push_back(*box);
        }
        if (surveyed.letters.empty()) return;

        const ember::Node* named = namedAncestor(label);
        surveyed.subject = "label " + quoted(text) + (named ? " in " + named->getName() : "");
        const ember::Color3B& tint = label->getDisplayedColor();
        const ember::Color4B& textColour = label->getTextColor();
        const Label::LabelType type = label->getLabelType();
        surveyed.bitmapLetters = type == Label::LabelType::BMFONT || type == Label::LabelType::CHARMAP;
        surveyed.fill = tinted(toRgb(ember::Color3B(textColour.r, textColour.g, textColour.b)), tint);
        surveyed.alpha = textColour.a / 255.0 * label->getDisplayedOpacity() / 255.0;
        const ember::LabelEffect effect = label->getLabelEffectType();
        if ((effect == ember::LabelEffect::OUTLINE && label->getOutlineSize() >= 1) ||
            effect == ember::LabelEffect::GLOW) {
            const ember::Color4F halo = label->getEffectColor();
            surveyed.halo = tinted({halo.r, halo.g, halo.b}, tint);
        }
        surveyed.onBoard = onBoard(label);
        findPanel(surveyed);
        _survey.labels.push_back(std::move(surveyed));
    }

    // The nearest node above `node` that has a box of its own (a panel, a
    // button, a row), or null where that is the whole screen.
    const ember::Node* holderOf(const ember::Node* node)
    {
        for (const ember::Node* up = node->getParent(); up; up = up->getParent()) {
            const std::optional<PixelRect> box = windowBox(up);
            if (!box || isEmpty(*box)) continue;
            return liesWithin(_survey.view, *box) ? nullptr : up;
        }
        return nullptr;
    }

    // Drawn on the battle's board: the camera moves it with the ground.
    static bool onBoard(const ember::Node* node)
    {
        for (const ember::Node* above = node->getParent(); above; above = above->getParent())
            if (above->getName() == kBoardNodeName) return true;
        return false;
    }

    void findPanel(SurveyedLabel& label)
    {
        const int centreX = label.textBox.x + label.textBox.width / 2;
        const int centreY = label.textBox.y + label.textBox.height / 2;
        for (auto it = _pictures.rbegin(); it != _pictures.rend(); ++it) {
            const std::optional<PixelRect> box = windowBox(*it);
            if (!box || !liesWithin({centreX, centreY, 1, 1}, *box)) continue;
            label.panel = *box;
            label.panelSubject = describeNode(*it);
            return;
        }
    }

    void addDisabled(ember::MenuItem* item)
    {
        if (item->isEnabled() || !dynamic_cast<ember::Menu*>(item->getParent())) return;
        const std::optional<PixelRect> box = windowBox(item);
        if (!box || isEmpty(intersection(*box, _survey.view))) return;
        _survey.disabledButtons.push_back({item, describeNode(item), *box});
    }

    // Where a node is drawn: by global z, then in the order of the walk.
    struct DrawOrder
    {
        float globalZ = 0;
        int index = 0;
        bool isBelow(const DrawOrder& other) const
        {
            return globalZ != other.globalZ ? globalZ < other.globalZ : index < other.index;
        }
    };

    ScreenSurvey& _survey;
    // The pictures above the node being visited, outermost first.
    std::vector<ember::Sprite*> _pictures;
    // Every picture drawn, in the order of the walk.
    std::vector<ember::Sprite*> _drawn;
    std::unordered_map<const ember::Node*, DrawOrder> _order;
    std::unordered_map<const ember::Sprite*, std::optional<PixelRect>> _drawnBoxes;
    int _index = 0;
};

} // namespace

ScreenSurvey surveyScreen(ember::Scene* scene)
{
    ScreenSurvey survey;
    survey.view = inspector::viewWindowRect();
    if (!scene) return survey;
    survey.claims = inspector::listTouchClaims(scene);
    Surveyor surveyor(survey);
    surveyor.visit(scene, survey.view);
    surveyor.findPicturesOver();
    surveyor.findGrounds();
    surveyor.findWordPictures();
    surveyor.setShadedApart();
    surveyor.findPicturesAtStart();
    return survey;
}

void setLabelsVisible(const ScreenSurvey& survey, bool visible)
{
    for (const SurveyedLabel& label : survey.labels) label.node->setVisible(visible);
}

void setLabelsLifted(const ScreenSurvey& survey, bool lifted)
{
    // Above anything a screen draws.
    constexpr float kLiftedZ = 1.0e6f;
    for (const SurveyedLabel& label : survey.labels) label.node->setGlobalZOrder(lifted ? kLiftedZ : label.globalZ);
}

void setPictureGroupVisible(const ScreenSurvey& survey, std::size_t group, bool visible)
{
    if (group >= survey.pictureGroups.size()) return;
    for (ember::Node* picture : survey.pictureGroups[group]) picture->setVisible(visible);
}

void setShadedLabelsVisible(const ScreenSurvey& survey, bool visible)
{
    for (const ShadedLabel& shaded : survey.shaded) shaded.label.node->setVisible(visible);
}

void setShadesVisible(const ScreenSurvey& survey, bool visible)
{
    for (const ShadedLabel& shaded : survey.shaded) survey.claims[shaded.shade].node->setVisible(visible);
}

bool isShade(const inspector::TouchClaim& claim, const PixelRect& view)
{
    if (claim.kind == "modal" || claim.kind == "layer") return true;
    return claim.swallows && liesWithin(view, claim.whole);
}

bool isTapTarget(const inspector::TouchClaim& claim, const PixelRect& view)
{
    return !isShade(claim, view);
}

std::string quotedText(const std::string& text, std::size_t longest)
{
    std::string shown;
    for (char c : text) shown += c == '\n' ? ' ' : c;
    if (shown.size() > longest) {
        // Never cut a character of several bytes apart.
        std::size_t cut = longest;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown = shown.substr(0, cut) + "...";
    }
    return "\"" + shown + "\"";
}

bool isAncestor(const ember::Node* above, const ember::Node* node)
{
    for (const ember::Node* up = node ? node->getParent() : nullptr; up; up = up->getParent())
        if (up == above) return true;
    return false;
}

std::string describeNode(const ember::Node* node)
{
    if (!node) return "(none)";
    if (!node->getName().empty()) return node->getName();
    const ember::Node* named = namedAncestor(node);
    std::string kind = shortKind(node);
    if (auto* label = dynamic_cast<const Label*>(node)) kind += " " + quoted(label->getString());
    return kind + (named ? " in " + named->getName() : "");
}
