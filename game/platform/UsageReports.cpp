/*
 * Keeps screen names in one list shared by the functions below, created on first use and bounded
 * by dropping its oldest entry.
 */
#include "game/platform/UsageReports.h"

#include "ember/base/Log.h"
#include "ember/platform/UserDefault.h"

namespace {

std::vector<std::string>& reports()
{
    static std::vector<std::string> kept;
    return kept;
}

} // namespace

void initAnalyticsTracker()
{
    const std::string trackingId = ember::UserDefault::getInstance()->getStringForKey(kSettingTrackingId, "");
    ember::log("usage reports: kept on this machine%s%s", trackingId.empty() ? "" : " for tracker ",
               trackingId.c_str());
}

void reportScreenView(const std::string& screenName)
{
    if (screenName.empty()) return;
    std::vector<std::string>& kept = reports();
    // Room is made before adding: with 256 kept, the first goes and the new one becomes the 256th.
    if (kept.size() >= kMaxScreenViewReports) kept.erase(kept.begin());
    kept.push_back(screenName);
}

const std::vector<std::string>& screenViewReports()
{
    // This is the live list, not a copy: later reports and clearing change what the caller holds.
    return reports();
}

void clearScreenViewReports()
{
    reports().clear();
}
