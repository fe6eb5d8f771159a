/*
 * Keeps three parallel vectors, where one index holds a finger's id, x and y, until flush passes
 * them to the view.
 */
#include "ember/platform/linux/FingerMotionBatch.h"

#include <algorithm>

#include "ember/platform/GLView.h"

namespace ember {

void FingerMotionBatch::add(intptr_t id, float x, float y)
{
    const auto found = std::find(_ids.begin(), _ids.end(), id);
    if (found != _ids.end())
    {
        const auto index = static_cast<size_t>(found - _ids.begin());
        _xs[index] = x;
        _ys[index] = y;
        return;
    }
    _ids.push_back(id);
    _xs.push_back(x);
    _ys.push_back(y);
}

void FingerMotionBatch::flush(GLView& view)
{
    // Polls without moves would otherwise send a touch move of zero touches.
    if (_ids.empty()) return;
    view.handleTouchesMove(static_cast<int>(_ids.size()), _ids.data(), _xs.data(), _ys.data());
    _ids.clear();
    _xs.clear();
    _ys.clear();
}

} // namespace ember
