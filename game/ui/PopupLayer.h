// The game's one modal pop-up. A host screen adds it on top of itself (at
// the centre of the visible area, z-order kPopupZOrder); it dims the screen
// behind a touch-blocking background, slides a box in from above and shows
// a message with one, two or three buttons, or a line of text input. Every
// button tap goes straight to a callback of the host; the pop-up never
// closes itself on a tap: the host's callback calls removePopLayer, which
// slides the box out and removes the layer. Once closing has started the
// buttons and the text box take no further press, so a pop-up acts on one
// press only.
//
// Hosts read isPopReady (the back key closes a pop-up only once it is set),
// editText (the input variants) and may restyle popLabel after creation.
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ember/2d/Layer.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/math/Colors.h"
#include "ember/ui/EditBox.h"

namespace ember {
class FiniteTimeAction;
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace ember

// Where hosts put their pop-up.
inline constexpr int kPopupZOrder = 1000;

// Text ids of the standard buttons: a question's left, cancelling button and
// its right, confirming one (also the one button of a notice).
inline constexpr std::int32_t kTextButtonNo = 10001;
inline constexpr std::int32_t kTextButtonYes = 10002;
// Text ids of the notice that a save failed: of a battle's result, and of
// anything else the player did.
inline constexpr std::int32_t kTextResultNotSaved = 21376;
inline constexpr std::int32_t kTextProgressNotSaved = 21377;

class PopupLayer : public ember::Layer, public ember::ui::EditBoxDelegate
{
public:
    // Receives the tapped menu item.
    using Callback = ember::MenuItem::Callback;

    // A banner without buttons that stays until the host closes it; never
    // ready.
    static PopupLayer* createBlankPop(std::string text, const ember::Color3B& color);
    // A banner that lets touches through and leaves by itself after
    // 0.5 s + delay + 0.5 s, with a click; never ready.
    static PopupLayer* createToast(std::string text, const ember::Color3B& color, float delay);
    // One button ("popup.ok"); without dim the background stays transparent
    // but still blocks touches.
    static PopupLayer* createNotice(std::string message, std::string buttonText, const Callback& callback, bool dim);
    // Two buttons: the first (left, "popup.no") declines, the second (right,
    // "popup.yes") confirms. Hosts pass true for dim and slide.
    static PopupLayer* createYesNo(std::string message, std::string firstText, std::string secondText,
                                   const Callback& first, const Callback& second, bool dim, bool slide);
    // The formation capacities of two rank levels with their badges.
    static PopupLayer* createRankUp(std::int32_t oldRankLevel, std::int32_t newRankLevel, std::string buttonText,
                                    const Callback& callback);
    static PopupLayer* createArenaNoti(std::string message, std::string buttonText, const Callback& callback);
    // Three stacked buttons, "popup.first" at the top to "popup.third".
    static PopupLayer* createThreeButton(std::string message, std::string firstText, std::string secondText,
                                         std::string thirdText, const Callback& first, const Callback& second,
                                         const Callback& third);
    // Text input (the initial text shows in the box but is not in editText):
    // a unit's name with a random-name button, an arena comment, and the
    // arena nickname whose box slides in after `delay` seconds.
    static PopupLayer* createNamePop(std::string initialText, const Callback& first, const Callback& second);
    static PopupLayer* createCommentPop(std::string initialText, const Callback& first, const Callback& second);
    static PopupLayer* createNicknamePop(std::string initialText, const Callback& first, const Callback& second,
                                         float delay);

    // The common start of every variant: empty text, no label or box, not
    // ready.
    bool init() override;
    // Notice.
    bool init(std::string message, std::string buttonText, const Callback& callback, bool dim);
    // Question.
    bool init(std::string message, std::string firstText, std::string secondText, const Callback& first,
              const Callback& second, bool dim, bool slide);
    bool initBlankPop(std::string text, const ember::Color3B& color);
    bool initToast(std::string text, const ember::Color3B& color, float delay);
    bool initRankUp(std::int32_t oldRankLevel, std::int32_t newRankLevel, std::string buttonText,
                    const Callback& callback);
    bool initArenaNoti(std::string message, std::string buttonText, const Callback& callback);
    bool threeBtnPopInit(std::string message, std::string firstText, std::string secondText, std::string thirdText,
                         const Callback& first, const Callback& second, const Callback& third);
    bool initNamePop(std::string initialText, const Callback& first, const Callback& second);
    bool initCommentPop(std::string initialText, const Callback& first, const Callback& second);
    bool initNicknamePop(std::string initialText, const Callback& first, const Callback& second, float delay);

    // The standard closing: the dim fades, the box slides out (0.5 s), then
    // the layer leaves its parent. Buttons and text box stop taking presses
    // at once; the dim keeps blocking touches until the removal. A second
    // call does nothing.
    void removePopLayer();
    // The toast's own closing (its sequence calls it).
    void removePopCallback(ember::Node* sender);
    // Closing without moving the box: the dim fades, then the layer leaves.
    void removeBlankPopLayer();
    // The dim background's callback: swallows the tap.
    void blockTouchCallback(ember::Ref* sender);
    // Puts one of the 200 stock names (texts 40001-40200) into editText and
    // the box.
    void randomNameCallback(ember::Ref* sender);

    // Edit-box notifications: editText follows every change; the end of an
    // edit writes editText back into the box.
    void editBoxEditingDidBegin(ember::ui::EditBox* box) override;
    void editBoxEditingDidEndWithAction(ember::ui::EditBox* box, EditBoxEndAction action) override;
    void editBoxTextChanged(ember::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(ember::ui::EditBox* box) override;

    // True once closing has started.
    bool isClosing() const { return _closing; }

    // Nodes are held by the node tree, not by these fields.
    ember::Sprite* popBG = nullptr;
    ember::Label* popLabel = nullptr;
    ember::MenuItemSprite* popLayerBG = nullptr;
    bool isPopReady = false;
    std::string editText;
    ember::ui::EditBox* editBox = nullptr;

protected:
    PopupLayer() = default;
    ~PopupLayer() override;

private:
    template <typename Init>
    static PopupLayer* make(Init&& init);

    // init() and the sheets every variant draws from.
    bool beginVariant();
    // The full-screen item that blocks touches from the start; it fades to
    // `fadeTo` (transparent for 0).
    void addDimBackground(std::uint8_t fadeTo);
    // The box on `frame`, waiting above the screen.
    void addBox(const std::string& frame);
    // The opening: after `delay` the box slides down into place, then runs
    // `last` (none when null).
    void slideBoxIn(float delay, ember::FiniteTimeAction* last);
    // The opening's last step of the variants that get ready.
    ember::FiniteTimeAction* becomeReady();
    // The usual frame: the dim (fading to `dim`, 0 for none) and the box
    // sliding in after `delay`, then ready.
    void openFrame(const std::string& frame, std::uint8_t dim, float delay = 0.0f);
    // The box in place and ready, without the slide.
    void showBoxAtRest();
    // The message label of the box.
    ember::Label* addMessage(const std::string& text, float fontSize, const ember::Size& box,
                             ember::TextHAlignment horizontal, ember::TextVAlignment vertical,
                             const ember::Vec2& position, int zOrder = 2);
    struct ButtonSpec
    {
        std::string text;
        const Callback* callback;
        ember::Vec2 position;
        const char* name;
    };
    // A menu of buttons on one pair of frames, placed in the box.
    ember::Menu* addButtons(const std::string& normalFrame, const std::string& selectedFrame,
                            std::initializer_list<ButtonSpec> buttons, const ember::Vec2& menuPosition);
    bool initInput(std::int32_t titleText, float boxWidth, std::string initialText, const Callback& first,
                   const Callback& second, float delay, bool randomButton);
    void stopTakingPresses();
    // The last step of every closing.
    void finishClosing();

    std::vector<ember::Menu*> _buttonMenus;
    bool _closing = false;
};

// `format` with each "%d" replaced by the next number ("%%" gives "%");
// any other conversion is kept as text, and a "%d" without a number left
// stays as it is. For texts of the text table that carry numbers.
std::string formatTextWithNumbers(const std::string& format, std::initializer_list<std::int64_t> numbers);

// Tells the player that a save failed and that pressing again tries again:
// the text in an orange toast at the centre of the host's visible area for
// 3 s. A toast leaves by itself and lets touches through, so the press can
// come at once.
void showSaveFailure(ember::Node* host, const ember::Size& visibleSize,
                     std::int32_t textId = kTextProgressNotSaved);
