// A rectangle of the frame buffer. The default viewport is the GL view's, in
// pixels: cameras without a frame buffer draw into it. A camera's own
// viewport is in fractions of its frame buffer.
#pragma once

namespace ember {

struct Viewport
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;

    static const Viewport& getDefault();
    static void setDefault(const Viewport& viewport);
};

} // namespace ember
