// One shared program state per program, kept for the whole run (until the
// director's reset destroys the cache).
#pragma once

#include <cstddef>

#include "ember/base/Map.h"
#include "ember/base/Ref.h"
#include "ember/renderer/GLProgramState.h"

namespace ember {

class GLProgram;

class GLProgramStateCache
{
public:
    static GLProgramStateCache* getInstance();
    // Releases every cached state.
    static void destroyInstance();

    // The program's state; a miss makes and keeps a new one. Null for a
    // null program.
    GLProgramState* getGLProgramState(GLProgram* program);

    size_t size() const { return _states.size(); }
    void removeAllGLProgramState() { _states.clear(); }

private:
    GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _states;
};

} // namespace ember
