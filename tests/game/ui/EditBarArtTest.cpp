// The name and comment boxes' picture as the content pack holds it: their
// text stands the edit box's padding in from the left, so along the
// picture's middle row only the box's fill lies from there on, and no
// frame line runs under the first letter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ember/platform/Image.h"
#include "ember/ui/EditBox.h"

namespace editbarart {

TEST(EditBarArtTest, OnlyTheFillLiesWhereTheTextBegins)
{
    auto* image = new ember::Image();
    const std::unique_ptr<ember::Image, void (*)(ember::Image*)> owned(image, [](ember::Image* i) { i->release(); });
    ASSERT_TRUE(image->initWithImageFileThreadSafe(std::string(GAME_CONTENT_DIR) + "/nameEditBar.png"));
    ASSERT_EQ(image->getRenderFormat(), ember::PixelFormat::RGBA8888);
    const int width = image->getWidth();
    const int row = image->getHeight() / 2;
    auto pixel = [&](int x) { return image->getData() + (static_cast<std::size_t>(row) * width + x) * 4; };
    const unsigned char* fill = pixel(width / 2);
    const int textStart = static_cast<int>(ember::ui::EditBox::kDefaultTextPadding);
    for (int x = textStart; x < width / 2; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_LE(std::abs(pixel(x)[channel] - fill[channel]), 2) << "column " << x << ", channel " << channel;
        }
    }
}

} // namespace editbarart
