/*
 * Finds character boundaries in UTF-16 text with ICU, or by code point when ICU gives no iterator;
 * counting, prefix fitting and masking read the same ascending offsets, so they agree on what a
 * character is.
 */
#include "ember/ui/TextBoundaries.h"

#include <memory>

#include <unicode/ubrk.h>

#include "ember/base/Log.h"

namespace ember::ui::text_boundaries {

namespace {

struct BreakIteratorCloser
{
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

} // namespace

std::vector<std::size_t> characterBoundaries(const std::u16string& text)
{
    std::vector<std::size_t> boundaries{0};
    // Empty text must stop here: the fallback would append a second 0, and countCharacters would
    // return 1.
    if (text.empty()) return boundaries;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(
        ubrk_open(UBRK_CHARACTER, "", text.data(), static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status) || !iterator) {
        // Without ICU's rules, whole code points are still never split.
        log("text boundaries: no character break rules (%s); splitting by code point", u_errorName(status));
        for (std::size_t i = 1; i < text.size(); ++i) {
            // The pair D83D DE00 masks to D800 and DC00, so no boundary falls inside it; an
            // unpaired low surrogate still gets one.
            const bool lowSurrogate = (text[i] & 0xFC00) == 0xDC00 && (text[i - 1] & 0xFC00) == 0xD800;
            if (!lowSurrogate) boundaries.push_back(i);
        }
        boundaries.push_back(text.size());
        return boundaries;
    }
    // Offset 0 is already listed, so the search starts after it; the last boundary ICU returns is
    // the text's length.
    for (int32_t next = ubrk_following(iterator.get(), 0); next != UBRK_DONE;
         next = ubrk_next(iterator.get()))
        boundaries.push_back(static_cast<std::size_t>(next));
    return boundaries;
}

std::size_t countCharacters(const std::u16string& text)
{
    return characterBoundaries(text).size() - 1;
}

std::size_t fittingPrefix(const std::u16string& text, std::size_t units)
{
    if (text.size() <= units) return text.size();
    std::size_t fitting = 0;
    // With boundaries 0, 2, 3 and a limit of 1, the loop stops at 2 and returns 0.
    for (std::size_t boundary : characterBoundaries(text)) {
        if (boundary > units) break;
        fitting = boundary;
    }
    return fitting;
}

std::u16string masked(const std::u16string& text)
{
    const std::vector<std::size_t> boundaries = characterBoundaries(text);
    std::u16string shown;
    shown.reserve(boundaries.size());
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i)
        shown.push_back(text[boundaries[i]] == u'\n' ? u'\n' : u'\u25CF');
    return shown;
}

} // namespace ember::ui::text_boundaries
