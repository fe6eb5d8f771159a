// The moves SDL queues, one event each, handed to the view once per poll:
// every finger (the left mouse button is one more) that moved goes out at
// its last position, all in one touch move, as a phone reports them. A
// two-finger pinch reaches the listeners as two touches moving at once, and
// a fast mouse that reports several moves a frame makes one step a frame,
// so that speeds taken from the steps do not depend on how often it reports.
#pragma once

#include <cstdint>
#include <vector>

namespace ember {

class GLView;

class FingerMotionBatch
{
public:
    // A finger's new position in frame pixels; a finger that moved already
    // in this batch keeps only the newer one.
    void add(intptr_t id, float x, float y);
    bool empty() const { return _ids.empty(); }
    // Hands the batch to the view as one move and empties it.
    void flush(GLView& view);

private:
    std::vector<intptr_t> _ids;
    std::vector<float> _xs;
    std::vector<float> _ys;
};

} // namespace ember
