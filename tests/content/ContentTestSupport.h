// The content tests read the generated resource folder of this build tree
// through the engine's own loaders, in a headless GL context.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ExpectedContent.h"
#include "support/HeadlessScene.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/Director.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/TextureCache.h"

namespace ember::content {

inline std::string resourceDir() { return EMBER_CONTENT_RESOURCE_DIR; }

inline const ExpectedContent& expected()
{
    static const ExpectedContent content = [] {
        ExpectedContent c;
        std::string error;
        if (!readExpectedContent(EMBER_CONTENT_SOURCE_DIR, &c, &error)) ADD_FAILURE() << error;
        return c;
    }();
    return content;
}

// The draw tests' headless GL fixture, with resources resolving in this
// build tree's resource folder.
class ContentTest : public test::DrawSceneTest
{
protected:
    ContentTest() = default;
    // A view of `width` × `height` points.
    ContentTest(int width, int height) : test::DrawSceneTest(width, height) {}

    void SetUp() override
    {
        test::DrawSceneTest::SetUp();
        if (!view) return;
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(resourceDir() + "/");
        files->setSearchPaths({});
        files->purgeCachedEntries();
    }
    void TearDown() override
    {
        if (view) {
            SpriteFrameCache::getInstance()->removeSpriteFrames();
            textures()->removeAllTextures();
        }
        test::DrawSceneTest::TearDown();
    }

    static TextureCache* textures() { return Director::getInstance()->getTextureCache(); }
};

} // namespace ember::content
