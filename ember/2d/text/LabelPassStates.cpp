/*
 * Finds or makes the program state a batched label pass draws with, and keeps one label's commands
 * and quads in numbered slots. LabelPasses::state holds a single retained state and goes back to
 * labelPassState when the program or a colour differs; the destructor drops that reference.
 */
#include "ember/2d/text/LabelPassStates.h"

#include <cstdio>

#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLProgramState.h"
#include "ember/renderer/GLProgramStateCache.h"

namespace ember {

GLProgramState* labelPassState(const char* programName, const Color4F& text, const Color4F& effect)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs ? programs->getGLProgram(programName) : nullptr;
    GLProgramStateCache* states = GLProgramStateCache::getInstance();
    if (!program || !states) return nullptr;
    char style[160];
    // The text is the cache key: red text with a black effect gives "label 1 0 0 1 0 0 0 1".
    std::snprintf(style, sizeof style, "label %g %g %g %g %g %g %g %g", text.r, text.g, text.b, text.a, effect.r,
                  effect.g, effect.b, effect.a);
    bool made = false;
    GLProgramState* state = states->getStyledGLProgramState(program, style, &made);
    // Colours are set on creation alone, since labels with the same key share the state.
    if (state && made) {
        state->setUniformVec4("u_textColor", text.r, text.g, text.b, text.a);
        state->setUniformVec4("u_effectColor", effect.r, effect.g, effect.b, effect.a);
    }
    return state;
}

LabelPasses::~LabelPasses()
{
    if (_state) _state->release();
}

QuadCommand& LabelPasses::command(size_t index)
{
    if (_slots.size() <= index) _slots.resize(index + 1);
    return *_slots[index].command;
}

// The reference holds until a higher slot is made, because growing `_slots` moves its elements.
std::vector<V3F_C4B_T2F_Quad>& LabelPasses::quads(size_t index)
{
    if (_slots.size() <= index) _slots.resize(index + 1);
    return _slots[index].quads;
}

GLProgramState* LabelPasses::state(const char* programName, const Color4F& text, const Color4F& effect)
{
    if (_state && _program == programName && _text == text && _effect == effect) return _state;
    GLProgramState* state = labelPassState(programName, text, effect);
    // Retain before release: the new state may be the very object held now.
    if (state) state->retain();
    if (_state) _state->release();
    _state = state;
    _program = programName;
    _text = text;
    _effect = effect;
    return state;
}

} // namespace ember
