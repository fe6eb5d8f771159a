#include "ember/renderer/GLProgramStateCache.h"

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

} // namespace ember
