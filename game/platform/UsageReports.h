// The usage reports on a desktop: which screens the player opened, kept in
// a list in this process that tests read. Nothing
// leaves the machine. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The setting that names the tracker; reports are kept without one too.
inline constexpr const char* kSettingTrackingId = "analyticsTrackingId";
// The most reports kept; older ones go first.
inline constexpr std::size_t kMaxScreenViewReports = 256;

// Sets the tracker up once per run (reads the tracking id; logs it).
void initAnalyticsTracker();
// One screen view ("Title Scene", ...); an empty name is not a screen.
void reportScreenView(const std::string& screenName);
// The screens reported, oldest first.
const std::vector<std::string>& screenViewReports();
void clearScreenViewReports();
