// The director's renderer with its buffers made in the test context and an
// identity projection, so that geometry is given in clip space.
#pragma once

#include <gtest/gtest.h>

#include "ember/2d/Director.h"
#include "ember/renderer/Renderer.h"
#include "support/HeadlessGL.h"

namespace ember::test {

class DirectorRendererTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped()) return;
        renderer = Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
        Director::getInstance()->loadProjectionIdentityMatrix(0);
        renderer->initGLView();
    }
    void TearDown() override
    {
        if (renderer) Director::destroyInstance();
        GLTest::TearDown();
    }

    Renderer* renderer = nullptr;
};

} // namespace ember::test
