// Texts that are ids, not words: what the player reads comes from the
// text tables, never from the code's or the data's names.
#include <regex>

#include "ScreenChecks.h"

bool looksLikeInternalId(const std::string& text)
{
    static const std::regex patterns[] = {
        // camelCase words: "firstClassChange", "deepDarkWave".
        std::regex(R"(\b[a-z]+[A-Z][A-Za-z0-9]*\b)"),
        // A name glued to a number of four digits or more: "Unit10001".
        std::regex(R"(\b[A-Za-z]+[0-9]{4,}\b)"),
        // snake_case: "not_registNickname", "nation_empty".
        std::regex(R"(\b[A-Za-z0-9]+_[A-Za-z0-9_]+\b)"),
        // File names.
        std::regex(R"(\.(png|plist|json|wav|mp3|ttf|otf)\b)"),
        // What the text lookup returns for a missing id.
        std::regex(R"(^error: )"),
    };
    for (const std::regex& pattern : patterns)
        if (std::regex_search(text, pattern)) return true;
    return false;
}

void checkInternalIds(const ScreenShot& shot, std::vector<Finding>& findings)
{
    for (const SurveyedLabel& label : shot.survey.labels)
        if (looksLikeInternalId(label.text)) findings.push_back({"internal-id", label.subject, "shown as it is"});
}
