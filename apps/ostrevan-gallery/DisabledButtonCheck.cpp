// A disabled button still reads: its picture keeps enough contrast between
// its caption and its face. Measured between the brightest and the darkest
// twentieth of its pixels, so that a thin outline alone does not pass it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ScreenChecks.h"

namespace {

constexpr double kTail = 0.05;

} // namespace

void checkDisabledButtons(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedButton& button : shot.survey.disabledButtons) {
        std::vector<double> values = shot.frame.luminances(intersection(button.box, shot.survey.view));
        if (values.empty()) continue;
        std::sort(values.begin(), values.end());
        const auto at = [&](double share) {
            return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
        };
        const double dark = at(kTail), light = at(1.0 - kTail);
        const double contrast = (light + 0.05) / (dark + 0.05);
        if (contrast >= kMinDisabledContrast) continue;
        char detail[96];
        std::snprintf(detail, sizeof detail, "%.2f:1 between its lightest and darkest pixels at ", contrast);
        findings.push_back({"disabled-unreadable", button.subject, detail + describe(button.box)});
    }
}
