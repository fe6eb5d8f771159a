// Umbrella header: every public header of the engine.
#pragma once
