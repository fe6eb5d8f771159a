// The content tests read the generated resource folder of this build tree
// through the engine's own loaders, in a headless GL context.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ExpectedContent.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/Director.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/platform/linux/HeadlessGLView.h"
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

// One context per process, never torn down (Mesa's driver unloading at
// exit would leave its last allocations to the leak checker).
inline HeadlessGLContext* contentContext(std::string* error)
{
    static std::string reason;
    static HeadlessGLContext* context = [] {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        return HeadlessGLContext::create(16, 16, &reason).release();
    }();
    *error = reason;
    return context;
}

class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        HeadlessGLContext* context = contentContext(&error);
        if (!context) GTEST_SKIP() << "no headless GL ES context: " << error;
        view = HeadlessGLView::createWithContext(context, &error);
        ASSERT_NE(view, nullptr) << error;
        view->retain();
        Director::getInstance()->setOpenGLView(view);
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(resourceDir() + "/");
        files->setSearchPaths({});
        files->purgeCachedEntries();
    }
    void TearDown() override
    {
        if (!view) return;
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        textures()->removeAllTextures();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    static TextureCache* textures() { return Director::getInstance()->getTextureCache(); }

    HeadlessGLView* view = nullptr;
};

} // namespace ember::content
