// What the settings store needs from the operating system.
#pragma once

#include <string>

namespace ember::settings_platform {

// The per-user folder for this game's settings; empty when none can be found.
std::string userConfigDirectory();
// The per-user cache folder for this game (where older versions kept their
// settings file); empty when none can be found.
std::string userCacheDirectory();

// Replaces the file at `path` with `contents` so that a crash leaves either
// the old or the new file, never a mix; creates missing parent folders. On
// failure returns false and describes the cause in *error.
bool writeFileAtomically(const std::string& path, const std::string& contents, std::string* error);

} // namespace ember::settings_platform
