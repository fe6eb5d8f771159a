/*
 * Finds program states in two maps, one keyed by program pointer, the other by program and style,
 * and builds a state on a miss. A styled state comes back as its last user left it, so the caller
 * sets uniform values only when `made` is true.
 */
#include "ember/renderer/GLProgramStateCache.h"

#include <cstdint>
#include <new>

#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramState.h"

namespace ember {

namespace {
GLProgramStateCache* sharedCache = nullptr;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!sharedCache) sharedCache = new (std::nothrow) GLProgramStateCache();
    return sharedCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete sharedCache;
    sharedCache = nullptr;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (!program) return nullptr;
    auto found = _states.find(program);
    if (found != _states.end()) return found->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (!state) return nullptr;
    state->init(program);
    _states.insert(program, state);
    state->release(); // the map holds it now
    return state;
}

GLProgramState* GLProgramStateCache::getStyledGLProgramState(GLProgram* program, const std::string& style, bool* made)
{
    if (made) *made = false;
    if (!program) return nullptr;
    // The program's address tells states of a rebuilt program apart.
    const std::string key = std::to_string(reinterpret_cast<uintptr_t>(program)) + "|" + style;
    auto found = _styled.find(key);
    // A hit counts only when the stored state still belongs to the program asked for.
    if (found != _styled.end() && found->second->getGLProgram() == program) return found->second;

    GLProgramState* state = GLProgramState::create(program);
    if (!state) return nullptr;
    // Clearing before the insert lets the new state survive: with 256 kept, the next miss leaves
    // just that one.
    if (_styled.size() >= kMostStyledStates) _styled.clear();
    _styled.insert(key, state);
    if (made) *made = true;
    return state;
}

} // namespace ember
