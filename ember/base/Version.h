#pragma once

namespace ember {

// The engine's name and version, "ember-1.0.0".
const char* emberVersion();

} // namespace ember
