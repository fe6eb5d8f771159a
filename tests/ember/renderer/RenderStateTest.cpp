/*
 * Checks how state blocks change GL: which values a block counts as overrides, what binding undoes
 * before it applies, and what a restore leaves behind. One shared default block records what
 * currently differs from the defaults; binding a block first puts back what that record holds and
 * the new block does not set, then applies the block and updates the record. The tests read the
 * result from override bits, from GL queries and from a list of recorded GL calls. Because the
 * record is shared, the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/RenderState.h"
#include "support/HeadlessGL.h"

using namespace ember;
using Block = RenderState::StateBlock;
using Calls = std::vector<std::string>;

namespace {

class RenderStateTest : public test::GLTest
{
protected:
    void TearDown() override
    {
        // Leave GL as the engine default for the next test.
        Block::restore(0);
        test::GLTest::TearDown();
    }
};

// Builds the text the recorder stores for a call, with enums as decimal numbers: call("disable",
// GL_CULL_FACE) gives "disable(2884)".
std::string call(const char* name, long long a)
{
    return std::string(name) + "(" + std::to_string(a) + ")";
}

} // namespace

// Needs no GL fixture, because setters change only the block. The cases pin the defaults: blending
// on with factors one/zero, culling off, depth test on, depth write off, depth function GL_LESS.
TEST(RenderStateBlock, SettersMarkOnlyValuesAwayFromTheDefault)
{
    struct Case
    {
        const char* name;
        void (*set)(Block*);
        uint64_t bits;
    };
    const Case cases[] = {
        {"blend off", [](Block* b) { b->setBlend(false); }, Block::RS_BLEND},
        {"blend on", [](Block* b) { b->setBlend(true); }, 0},
        {"blend source", [](Block* b) { b->setBlendSrc(GL_SRC_ALPHA); }, Block::RS_BLEND_FUNC},
        {"blend back to one/zero",
         [](Block* b) {
             // Source and destination share one bit. Moving the destination away raises it, and it
             // clears again only because both factors are then back at their defaults.
             b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
             b->setBlendDst(GL_ZERO);
         },
         0},
        {"cull on", [](Block* b) { b->setCullFace(true); }, Block::RS_CULL_FACE},
        {"depth test off", [](Block* b) { b->setDepthTest(false); }, Block::RS_DEPTH_TEST},
        {"depth write on", [](Block* b) { b->setDepthWrite(true); }, Block::RS_DEPTH_WRITE},
        {"depth function", [](Block* b) { b->setDepthFunction(GL_LEQUAL); }, Block::RS_DEPTH_FUNC},
        {"depth function back", [](Block* b) {
             b->setDepthFunction(GL_ALWAYS);
             b->setDepthFunction(GL_LESS);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block* block = Block::create();
        ASSERT_NE(block, nullptr);
        c.set(block);
        EXPECT_EQ(block->getOverrideBits(), c.bits);
    }
}

TEST_F(RenderStateTest, RestoreRightAfterInitializeMakesNoCall)
{
    test::GLCallRecorder recorder;
    Block::restore(0);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(RenderStateTest, BindingABlockRestoresWhatItDoesNotSetFirst)
{
    Block* cull = Block::create();
    cull->setCullFace(true);
    Block* depthWrite = Block::create();
    depthWrite->setDepthWrite(true);

    cull->bind();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    test::GLCallRecorder recorder;
    depthWrite->bind();
    // The order matters: culling, which the new block does not set, is undone before the new
    // block's own depth write is applied.
    EXPECT_EQ(recorder.calls(), (Calls{call("disable", GL_CULL_FACE), call("depthMask", GL_TRUE)}));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(Block::getDefaultState()->getOverrideBits(), Block::RS_DEPTH_WRITE);

    // Bound again: GL already matches, so nothing is called.
    recorder.clear();
    depthWrite->bind();
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(RenderStateTest, RestoringBlendAndBlendFuncLeavesBlendingOff)
{
    Block* block = Block::create();
    block->setBlend(false);
    block->setBlendSrc(GL_SRC_ALPHA);
    block->setBlendDst(GL_ONE);
    block->bind();
    Block* defaults = Block::getDefaultState();
    EXPECT_EQ(defaults->getOverrideBits(), Block::RS_BLEND | Block::RS_BLEND_FUNC);

    // Blending ends up off although its default is on: putting the factors back to one/zero goes
    // through the state cache, which treats that pair as no blending. The record therefore keeps
    // RS_BLEND after the restore.
    Block::restore(0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(defaults->getBlend());
    EXPECT_EQ(defaults->getBlendSrc(), static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(defaults->getBlendDst(), static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(defaults->getOverrideBits(), Block::RS_BLEND);
}

// Blocks and restores switch blending through the state cache: asking the
// cache again for the factors it had is never skipped as already in place.
TEST_F(RenderStateTest, BlendingSwitchedByBlocksStaysKnownToTheCache)
{
    struct Case
    {
        const char* name;
        GLenum source, destination; // what the cache holds before and is asked for after
        void (*switchBlending)();
    };
    const Case cases[] = {
        {"restore turns blending on", GL_ONE, GL_ZERO,
         [] {
             // Blending is already off from the one/zero factors, so the record is set to match;
             // otherwise the restore would find nothing to undo.
             Block::getDefaultState()->setBlend(false);
             Block::restore(Block::RS_BLEND_FUNC);
         }},
        {"block turns blending off", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         [] {
             Block* block = Block::create();
             block->setBlend(false);
             block->bindNoRestore();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool blends = !(c.source == GL_ONE && c.destination == GL_ZERO);
        GL::blendFunc(c.source, c.destination);
        ASSERT_EQ(glIsEnabled(GL_BLEND), blends);
        c.switchBlending();
        // Without this the last check could pass merely because blending had never been switched.
        ASSERT_NE(glIsEnabled(GL_BLEND), blends);
        GL::blendFunc(c.source, c.destination);
        EXPECT_EQ(glIsEnabled(GL_BLEND), blends);
        Block::restore(0);
    }
}

TEST_F(RenderStateTest, PassBindsItsChainTopmostFirst)
{
    RenderState* material = RenderState::create();
    RenderState* pass = RenderState::create(material);
    Block* materialBlock = Block::create();
    materialBlock->setDepthTest(false);
    materialBlock->setDepthFunction(GL_LEQUAL);
    Block* passBlock = Block::create();
    passBlock->setCullFace(true);
    material->setStateBlock(materialBlock);
    pass->setStateBlock(passBlock);

    // The parent's block is applied before the child's, and the overrides add up: depth test and
    // function come from material, culling from pass.
    RenderState::bind(pass);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(depthFunction, GL_LEQUAL);
    EXPECT_EQ(Block::getDefaultState()->getOverrideBits(),
              Block::RS_DEPTH_TEST | Block::RS_DEPTH_FUNC | Block::RS_CULL_FACE);

    Block::restore(0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}
