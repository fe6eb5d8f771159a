// The program states the batched label passes draw with: one per program
// and colours (and effect kind), shared by every label of that style, so
// that the passes of neighbouring labels of one style and font page share a
// material and the renderer draws them in one call.
#pragma once

#include <memory>
#include <vector>

#include "ember/math/Colors.h"
#include "ember/renderer/QuadCommand.h"

namespace ember {

class GLProgramState;

// The shared state of the program cache's program `programName` with its
// text colour, effect colour and effect kind set (uniforms the program
// lacks are left alone); null when the program is missing. The program
// state cache keeps them (a bounded set: a label holds on to the state it
// draws with).
GLProgramState* labelPassState(const char* programName, const Color4F& textColor, const Color4F& effectColor,
                               int effectType);

// What a label keeps for its batched passes: the commands (one per font
// page and pass) and a reference to the states they draw with this frame.
class LabelPasses
{
public:
    LabelPasses() = default;
    ~LabelPasses();
    LabelPasses(const LabelPasses&) = delete;
    LabelPasses& operator=(const LabelPasses&) = delete;

    // The command for pass `index`, made on first use.
    QuadCommand& command(size_t index);
    // The state of pass `slot` (0 the shadow, 1 the text) as labelPassState
    // gives it, asked again only when the style changed; null `programName`
    // drops the slot's state.
    GLProgramState* state(int slot, const char* programName, const Color4F& textColor, const Color4F& effectColor,
                          int effectType);

private:
    struct Held
    {
        GLProgramState* state = nullptr; // retained
        const char* program = nullptr;
        Color4F text;
        Color4F effect;
        int effectType = 0;
    };

    std::vector<std::unique_ptr<QuadCommand>> _commands;
    Held _held[2];
};

} // namespace ember
