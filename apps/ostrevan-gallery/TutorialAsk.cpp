/*
 * Reads the tutorial bubble off a scene, works out which touches its words order, and reports
 * buttons the bubble points to that no tap reaches or that do nothing when tapped.
 * shownTutorialBubble gathers the words, the hint and drop names and the buttons under the
 * highlight's middle. checkTutorialAsk takes that bubble with the caller's list of reachable names
 * and a callback that tries a tap, and turns mismatches into findings. It calls touchesAskedIn,
 * which judges the words sentence by sentence with the tables of verbs, stems and endings below.
 */
#include "TutorialAsk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/base/StringUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/world/TutorialLayer.h"

namespace inspector = ember::ui::inspector;

namespace {

constexpr const char* kCheck = "tutorial-dead-button";
// In bytes, as quotedText counts: 48 bytes hold 48 English letters but only 16 Korean syllables of
// three bytes each.
constexpr std::size_t kQuotedWords = 48;

// English: a sentence that starts with one of these (after a word such as
// "Now") orders a touch.
constexpr std::array<std::string_view, 8> kLeadingWords = {"now", "then", "first", "next",
                                                           "so",  "and",  "please", "just"};
// Compared as whole words with leadingVerb's result, so entries must be lower case, and "tapping"
// does not count as "tap".
constexpr std::array<std::string_view, 4> kEnglishTaps = {"tap", "touch", "press", "click"};
constexpr std::array<std::string_view, 6> kEnglishDrags = {"drag", "move", "put", "place", "slide", "swipe"};
// Korean and Japanese: a sentence that holds one of these stems and ends as
// an order ends.
constexpr std::array<std::string_view, 5> kKoreanTaps = {"누르", "눌러", "누른", "탭", "터치"};
// "두세요" carries its own order ending, so a sentence closing with it passes both the ending test
// and the stem test.
constexpr std::array<std::string_view, 6> kKoreanDrags = {"끌어", "드래그", "옮기", "옮겨", "놓으", "두세요"};
constexpr std::array<std::string_view, 4> kKoreanOrders = {"세요", "십시오", "하라", "해라"};
constexpr std::array<std::string_view, 4> kJapaneseTaps = {"タップ", "タッチ", "押し", "押す"};
constexpr std::array<std::string_view, 5> kJapaneseDrags = {"ドラッグ", "動かし", "置き", "置いて", "スライド"};
constexpr std::array<std::string_view, 5> kJapaneseOrders = {"ましょう", "ください", "なさい", "して", "てね"};

template <std::size_t N>
bool holdsAny(std::string_view text, const std::array<std::string_view, N>& parts)
{
    // A plain byte search, which needs the text in UTF-8 like the tables; a stem may stand
    // anywhere in the sentence.
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return text.find(part) != text.npos; });
}

template <std::size_t N>
bool endsWithAny(std::string_view text, const std::array<std::string_view, N>& endings)
{
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) { return text.ends_with(ending); });
}

template <std::size_t N>
bool isAny(std::string_view word, const std::array<std::string_view, N>& words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The text cut into sentences at their closing marks (and line breaks),
// each without its mark and the blanks around it.
std::vector<std::string_view> sentences(std::string_view text)
{
    // The full-width marks take three bytes each in UTF-8, so a mark's length is its size in
    // bytes, not one.
    static constexpr std::array<std::string_view, 7> kMarks = {".", "!", "?", "\n", "。", "！", "？"};
    // These are views into the caller's text and are valid only as long as it lives.
    std::vector<std::string_view> found;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t markLength = 0;
        if (at == text.size()) {
            // The end of the text counts as a mark one byte long: it flushes a last sentence that
            // has no closing mark, and moves `at` past the size so that the loop ends.
            markLength = 1;
        } else {
            for (std::string_view mark : kMarks)
                if (text.substr(at).starts_with(mark)) markLength = mark.size();
        }
        if (markLength == 0) {
            ++at;
            continue;
        }
        std::string_view sentence = text.substr(start, at - start);
        while (!sentence.empty() && std::isspace(static_cast<unsigned char>(sentence.front()))) sentence.remove_prefix(1);
        while (!sentence.empty() && std::isspace(static_cast<unsigned char>(sentence.back()))) sentence.remove_suffix(1);
        // Runs of marks such as "..." or "?!" leave empty pieces between them, which are dropped
        // here.
        if (!sentence.empty()) found.push_back(sentence);
        at += markLength;
        start = at;
    }
    return found;
}

// The English sentence's first word that is not one leading into it
// ("Now"), in lower case.
std::string leadingVerb(std::string_view sentence)
{
    std::string word;
    // Runs one step past the end and reads a blank there, so that a word ending the sentence is
    // still completed and judged.
    for (std::size_t at = 0; at <= sentence.size(); ++at) {
        const char c = at < sentence.size() ? sentence[at] : ' ';
        // The cast matters: bytes of Korean or Japanese letters can be negative as char, which
        // isalpha must not be given.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word.empty()) continue;
        // "Now, tap the gate" gives "now", which is skipped, then "tap", which is returned; "The
        // gate opens" gives "the", which orders nothing.
        if (!isAny(word, kLeadingWords)) return word;
        word.clear();
    }
    // Reached with an empty word when the sentence has no English letters or only leading words;
    // an empty word matches no verb.
    return word;
}

// Searches depth first and returns the first match, or null when the tree holds none or the node
// itself is null.
const TutorialLayer* findTutorial(const ember::Node* node)
{
    if (!node) return nullptr;
    if (const auto* layer = dynamic_cast<const TutorialLayer*>(node)) return layer;
    for (const ember::Node* child : node->getChildren())
        if (const TutorialLayer* found = findTutorial(child)) return found;
    return nullptr;
}

// Judges the piece alone; a hidden node above it is what shownInScene looks for.
bool shows(const ember::Node* piece)
{
    return piece && !TutorialLayer::isHidden(piece) && piece->getDisplayedOpacity() > 0;
}

// Shown along with every node above it.
bool shownInScene(const ember::Node* node)
{
    for (const ember::Node* up = node; up; up = up->getParent())
        if (!up->isVisible()) return false;
    return true;
}

// The named buttons a tap cannot reach because they are disabled, whose
// boxes hold the point.
void disabledAt(const ember::Node* node, const PixelRect& point, std::vector<std::string>& names)
{
    // A hidden node hides its children too, so the whole branch is skipped.
    if (!node || !node->isVisible()) return;
    if (const auto* item = dynamic_cast<const ember::MenuItem*>(node);
        item && !item->isEnabled() && !item->getName().empty()) {
        const std::optional<PixelRect> box =
            inspector::windowRectOf(item, ember::Rect(ember::Vec2::ZERO, item->getContentSize()));
        if (box && liesWithin(point, *box)) names.push_back(item->getName());
    }
    for (const ember::Node* child : node->getChildren()) disabledAt(child, point, names);
}

} // namespace

AskedTouches touchesAskedIn(const std::string& words)
{
    AskedTouches asked;
    for (std::string_view sentence : sentences(words)) {
        const std::string verb = leadingVerb(sentence);
        // Flags only gather over the sentences: "Tap the tower. Drag it here." asks for both a tap
        // and a drag.
        asked.tap = asked.tap || isAny(verb, kEnglishTaps);
        asked.drag = asked.drag || isAny(verb, kEnglishDrags);
        // A stem alone is not enough, since a sentence may merely mention a touch: "누르세요" holds
        // "누르" and ends in "세요", so it orders a tap. The endings match because sentences() has
        // removed the closing mark and blanks.
        if (endsWithAny(sentence, kKoreanOrders)) {
            asked.tap = asked.tap || holdsAny(sentence, kKoreanTaps);
            asked.drag = asked.drag || holdsAny(sentence, kKoreanDrags);
        }
        if (endsWithAny(sentence, kJapaneseOrders)) {
            asked.tap = asked.tap || holdsAny(sentence, kJapaneseTaps);
            asked.drag = asked.drag || holdsAny(sentence, kJapaneseDrags);
        }
    }
    return asked;
}

std::vector<Finding> checkTutorialAsk(const TutorialBubble& bubble, const std::vector<std::string>& listed,
                                      const std::function<bool(const std::string&)>& takesTap)
{
    std::vector<Finding> findings;
    const auto isListed = [&](const std::string& name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    const std::string shown = quotedText(bubble.words, kQuotedWords);
    if (!bubble.hint.empty() && !isListed(bubble.hint))
        findings.push_back({kCheck, bubble.hint,
                            "the tutorial's hint names it while its bubble " + shown +
                                " shows, and no tap reaches it (not shown, covered or disabled)"});
    // A drop target is checked only along with a hint, the start of the drag; both may be reported
    // for one bubble.
    if (!bubble.hint.empty() && !bubble.drop.empty() && !isListed(bubble.drop))
        findings.push_back({kCheck, bubble.drop,
                            "the tutorial shows a drag onto it while its bubble " + shown +
                                " shows, and no tap reaches it (not shown, covered or disabled)"});
    // A tap the words order with nothing hinted: the one a newcomer makes,
    // on what the highlight rings.
    if (bubble.hint.empty() && touchesAskedIn(bubble.words).tap && !bubble.highlighted.empty()) {
        // Only the first entry is judged. shownTutorialBubble puts listed buttons before disabled
        // ones, so a disabled one comes first only when no listed button lies under the
        // highlight's middle.
        const TutorialBubble::Pointed& pointed = bubble.highlighted.front();
        if (!pointed.listed) {
            findings.push_back({kCheck, pointed.name,
                                "the bubble " + shown +
                                    " asks for a tap on what its highlight rings, and no tap reaches it (disabled)"});
        } else if (!takesTap(pointed.name)) {
            findings.push_back({kCheck, pointed.name,
                                "the bubble " + shown +
                                    " asks for a tap on what its highlight rings, and a tap there changes nothing"});
        }
    }
    return findings;
}

std::optional<TutorialBubble> shownTutorialBubble(ember::Scene* scene)
{
    const TutorialLayer* layer = findTutorial(scene);
    if (!layer || !shownInScene(layer) || !(shows(layer->wideDialog) || shows(layer->narrowDialog)))
        return std::nullopt;
    TutorialBubble bubble;
    // The word tables are matched byte by byte, so the layer's UTF-16 text must become UTF-8
    // first.
    ember::StringUtils::UTF16ToUTF8(layer->fullText, bubble.words);
    const inspector::ScreenListing listing = inspector::listScene(scene);
    bubble.hint = listing.hint;
    bubble.drop = listing.drop;
    if (shows(layer->highlight)) {
        const ember::Sprite* ring = layer->highlight;
        const std::optional<PixelRect> box =
            inspector::windowRectOf(ring, ember::Rect(ember::Vec2::ZERO, ring->getContentSize()));
        if (box && !isEmpty(*box)) {
            // One pixel at the ring's centre stands for what it points to: a box at 100, 40 sized
            // 60 by 30 gives 130, 55. Testing the whole ring would miss buttons smaller than it.
            const PixelRect middle{box->x + box->width / 2, box->y + box->height / 2, 1, 1};
            // The bubble's own panel is no part of the page it talks about.
            const auto ownPanel = [&](const std::string& name) {
                return name == layer->wideDialog->getName() || name == layer->narrowDialog->getName();
            };
            for (const inspector::TapButton& button : listing.buttons)
                if (liesWithin(middle, button.rect) && !ownPanel(button.name))
                    bubble.highlighted.push_back({button.name, true});
            // The listing's buttons went in first; checkTutorialAsk relies on that order when it
            // takes the front entry.
            std::vector<std::string> disabled;
            disabledAt(scene, middle, disabled);
            for (const std::string& name : disabled) bubble.highlighted.push_back({name, false});
        }
    }
    return bubble;
}
