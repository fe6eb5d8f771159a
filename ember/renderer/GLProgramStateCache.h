// One shared program state per program, kept for the whole run (until the
// director's reset destroys the cache).
#pragma once

#include <cstddef>
#include <string>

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

    // A state of the program kept under `style`, a name the caller makes of
    // the uniform values it sets, so that drawables of one style share it
    // (and batch). On a miss a new state is made and `made` set: the caller
    // then sets its values. At most kMostStyledStates are kept; past that
    // the set starts over (holders keep theirs alive).
    static constexpr size_t kMostStyledStates = 256;
    GLProgramState* getStyledGLProgramState(GLProgram* program, const std::string& style, bool* made);

    size_t size() const { return _states.size(); }
    void removeAllGLProgramState()
    {
        _states.clear();
        _styled.clear();
    }

private:
    GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _states;
    Map<std::string, GLProgramState*> _styled;
};

} // namespace ember
