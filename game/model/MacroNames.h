// The names of macro codes as every screen shows them: condition codes and
// the four plain actions through fixed texts, skills through their own
// names, everything else as the empty slot's text.
#pragma once

#include <cstdint>
#include <string>

// The text id that names a condition or plain action code; 30001 (the empty
// slot's text) for 0 and for every code without a name, skills included.
std::int32_t getMacroNameText(std::int32_t code);

// The localised text of getMacroNameText.
std::string getMacroName(std::int32_t code);

// How a macro code is shown: a skill code (2102 up) by the skill's own name,
// any other code by getMacroName. A code past the last skill has no skill
// and shows the empty slot's text.
std::string getMacroDisplayName(std::int32_t code);
