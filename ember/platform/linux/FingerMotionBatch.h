// Finger moves that SDL queues one event per finger, handed to the view
// together: the fingers that moved between two other events go out as one
// touch move, as a phone reports them, so that a two-finger pinch reaches
// the listeners as two touches moving at once rather than as two drags.
#pragma once

#include <cstdint>
#include <vector>

namespace ember {

class GLView;

class FingerMotionBatch
{
public:
    // Adds a finger's new position in frame pixels; false (nothing added)
    // when that finger already moved in this batch: flush first, so that
    // each of its moves keeps its own previous position.
    bool add(intptr_t id, float x, float y);
    bool empty() const { return _ids.empty(); }
    // Hands the batch to the view as one move and empties it.
    void flush(GLView& view);

private:
    std::vector<intptr_t> _ids;
    std::vector<float> _xs;
    std::vector<float> _ys;
};

} // namespace ember
