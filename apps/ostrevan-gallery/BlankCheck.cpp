// A state drawn in one colour, or so nearly that only specks differ, with
// no text showing on it: a screen taken before anything came in, or one
// that draws nothing. Text on a plain ground (the credits) is not blank.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ScreenChecks.h"

namespace {

// The share of the view in one colour that makes it blank.
constexpr double kBlankShare = 0.98;
// Colours are counted in steps of 8 per channel, a step either way being
// the same colour: a flat fill that blending or dithering touched.
constexpr int kBinBits = 5;
constexpr int kBins = 1 << kBinBits;

int binOf(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    constexpr int shift = 8 - kBinBits;
    return ((r >> shift) * kBins + (g >> shift)) * kBins + (b >> shift);
}

bool textShows(const ScreenShot& shot)
{
    for (const SurveyedLabel& label : shot.survey.labels)
        for (const PixelRect& letter : label.letters)
            if (showsAnywhere(shot, intersection(letter, label.clip))) return true;
    return false;
}

} // namespace

void checkBlankScreen(const ScreenShot& shot, std::vector<Finding>& findings)
{
    const PixelRect area = intersection(shot.survey.view, {0, 0, shot.frame.width, shot.frame.height});
    if (isEmpty(area)) return;
    std::vector<int> counts(kBins * kBins * kBins, 0);
    for (int y = area.y; y < rectBottom(area); ++y) {
        const std::uint8_t* pixel =
            shot.frame.rgba.data() + (static_cast<std::size_t>(y) * shot.frame.width + area.x) * 4;
        for (int x = 0; x < area.width; ++x, pixel += 4) ++counts[binOf(pixel[0], pixel[1], pixel[2])];
    }
    const int top = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const std::array<int, 3> channel = {top / (kBins * kBins), top / kBins % kBins, top % kBins};
    long same = 0;
    for (int r = std::max(0, channel[0] - 1); r <= std::min(kBins - 1, channel[0] + 1); ++r)
        for (int g = std::max(0, channel[1] - 1); g <= std::min(kBins - 1, channel[1] + 1); ++g)
            for (int b = std::max(0, channel[2] - 1); b <= std::min(kBins - 1, channel[2] + 1); ++b)
                same += counts[(r * kBins + g) * kBins + b];
    const double share = static_cast<double>(same) / (static_cast<double>(area.width) * area.height);
    if (share < kBlankShare || textShows(shot)) return;
    constexpr int shift = 8 - kBinBits;
    const Rgb colour{(channel[0] << shift) / 255.0, (channel[1] << shift) / 255.0, (channel[2] << shift) / 255.0};
    char detail[96];
    std::snprintf(detail, sizeof detail, "%.1f%% of the view is %s and no text shows", share * 100,
                  colour.hex().c_str());
    findings.push_back({"blank", "the screen", detail});
}
