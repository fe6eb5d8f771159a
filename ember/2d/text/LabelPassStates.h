// What TrueType labels draw with when the renderer batches them: program
// states shared by every label of one style (program and colours), so that
// neighbouring labels of one style and font page share a material and go in
// one draw call; and each label's commands and quads.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ember/math/Colors.h"
#include "ember/renderer/QuadCommand.h"
#include "ember/renderer/Types.h"

namespace ember {

class GLProgramState;

// The shared state of the program cache's program `programName` with its
// text and effect colours set (uniforms the program lacks are left alone);
// null when the program is missing. The program state cache keeps them (a
// bounded set: a label holds on to the state it draws with).
GLProgramState* labelPassState(const char* programName, const Color4F& textColor, const Color4F& effectColor);

// A label's batched drawing: one command per font page (or one per run of
// quads, shadow, outline and text, when the text spans pages), the quads of
// those that need their own (a shadow's and an outline's), and a reference
// to the state they draw with.
class LabelPasses
{
public:
    LabelPasses() = default;
    ~LabelPasses();
    LabelPasses(const LabelPasses&) = delete;
    LabelPasses& operator=(const LabelPasses&) = delete;

    // The command and the quad store of slot `index`, made on first use.
    QuadCommand& command(size_t index);
    std::vector<V3F_C4B_T2F_Quad>& quads(size_t index);
    // The state as labelPassState gives it, asked again only when the style
    // changed.
    GLProgramState* state(const char* programName, const Color4F& textColor, const Color4F& effectColor);

private:
    struct Slot
    {
        std::unique_ptr<QuadCommand> command = std::make_unique<QuadCommand>();
        std::vector<V3F_C4B_T2F_Quad> quads;
    };

    std::vector<Slot> _slots;
    GLProgramState* _state = nullptr; // retained
    const char* _program = nullptr;
    Color4F _text;
    Color4F _effect;
};

} // namespace ember
