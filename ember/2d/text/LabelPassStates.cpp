#include "ember/2d/text/LabelPassStates.h"

#include <cstdio>

#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLProgramStateCache.h"

namespace ember {

GLProgramState* labelPassState(const char* programName, const Color4F& text, const Color4F& effect, int effectType)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(programName) : nullptr;
    GLProgramStateCache* states = GLProgramStateCache::getInstance();
    if (!program || !states) return nullptr;
    char style[160];
    std::snprintf(style, sizeof style, "label %g %g %g %g %g %g %g %g %d", text.r, text.g, text.b, text.a, effect.r,
                  effect.g, effect.b, effect.a, effectType);
    bool made = false;
    GLProgramState* state = states->getStyledGLProgramState(program, style, &made);
    if (state && made) {
        state->setUniformVec4("u_textColor", text.r, text.g, text.b, text.a);
        state->setUniformVec4("u_effectColor", effect.r, effect.g, effect.b, effect.a);
        state->setUniformInt("u_effectType", effectType);
    }
    return state;
}

LabelPasses::~LabelPasses()
{
    for (Held& held : _held)
        if (held.state) held.state->release();
}

QuadCommand& LabelPasses::command(size_t index)
{
    while (_commands.size() <= index) _commands.push_back(std::make_unique<QuadCommand>());
    return *_commands[index];
}

GLProgramState* LabelPasses::state(int slot, const char* programName, const Color4F& text, const Color4F& effect,
                                   int effectType)
{
    Held& held = _held[slot];
    if (held.state && held.program == programName && held.text == text && held.effect == effect &&
        held.effectType == effectType) {
        return held.state;
    }
    GLProgramState* state = programName ? labelPassState(programName, text, effect, effectType) : nullptr;
    if (state) state->retain();
    if (held.state) held.state->release();
    held = {state, programName, text, effect, effectType};
    return state;
}

} // namespace ember
