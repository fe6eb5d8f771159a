// What the gate's macro shop asks for each condition code.
#pragma once

#include <cstdint>

// The gold price of a macro code: a fixed price per condition code, 100 for
// every code without one (1101 to 1107, the action codes and unknown codes
// among them).
std::int32_t getCodePrice(std::int32_t code);
