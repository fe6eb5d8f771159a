// The sprite batch node: atlas growth, atlas order against the sprite tree,
// and real frames drawn with one draw call into an offscreen surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/math/Geometry.h"
#include "ember/platform/PixelFormat.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "ember/renderer/TextureAtlas.h"
#include "support/HeadlessScene.h"

namespace ember {
namespace {

// A 16 x 16 texture: left half red, right half green, opaque.
Texture2D* redGreenTexture()
{
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * 16 + x) * 4)];
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[2] = 0;
        }
    }
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, 16, 16,
                          Size(16, 16));
    texture->autorelease();
    return texture;
}

const Rect kRed(0, 0, 8, 8);
const Rect kGreen(8, 0, 8, 8);

// A sprite whose quad is unique to `id` (its texture rectangle).
Sprite* markedSprite(Texture2D* texture, int id, int z = 0)
{
    Sprite* sprite = Sprite::createWithTexture(
        texture, Rect(static_cast<float>(id % 16), static_cast<float>(id / 16), 1, 1));
    sprite->setLocalZOrder(z);
    sprite->setTag(id);
    return sprite;
}

// Tags of the descendants in atlas order.
std::vector<int> atlasOrder(const SpriteBatchNode* batch)
{
    std::vector<int> tags;
    for (const Sprite* sprite : batch->getDescendants()) tags.push_back(sprite->getTag());
    return tags;
}

// Every descendant sits at its own index, with its own quad there.
void expectAtlasMatchesDescendants(SpriteBatchNode* batch, const char* when)
{
    TextureAtlas* atlas = batch->getTextureAtlas();
    const auto& descendants = batch->getDescendants();
    ASSERT_EQ(atlas->getTotalQuads(), static_cast<ssize_t>(descendants.size())) << when;
    for (size_t i = 0; i < descendants.size(); ++i) {
        EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i)) << when;
        EXPECT_EQ(std::memcmp(&atlas->getQuads()[i], &descendants[i]->getQuad(), sizeof(V3F_C4B_T2F_Quad)), 0)
            << when << ": quad " << i;
    }
}

using SpriteBatchNodeTest = test::HeadlessSceneTest;

TEST_F(SpriteBatchNodeTest, CapacityGrowsByAThirdAndRemovalShiftsLaterSprites)
{
    Texture2D* texture = redGreenTexture();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");

    struct Step
    {
        int sprites;
        ssize_t capacity;
    };
    const Step steps[] = {{29, 29}, {30, 40}, {40, 40}, {41, 54}, {55, 73}};
    int added = 0;
    for (const Step& step : steps) {
        for (; added < step.sprites; ++added) batch->addChild(markedSprite(texture, added));
        EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), step.capacity) << step.sprites << " sprites";
    }
    expectAtlasMatchesDescendants(batch, "after growth");

    batch->reserveCapacity(60);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 73) << "never shrinks";
    batch->reserveCapacity(100);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 100);

    // A sprite with two children: three quads go, later sprites move down.
    SpriteBatchNode* family = SpriteBatchNode::createWithTexture(texture, 10);
    Sprite* before = markedSprite(texture, 1);
    Sprite* parent = markedSprite(texture, 2);
    Sprite* after = markedSprite(texture, 5);
    family->addChild(before);
    family->addChild(parent);
    parent->addChild(markedSprite(texture, 3));
    parent->addChild(markedSprite(texture, 4));
    family->addChild(after);
    EXPECT_EQ(atlasOrder(family), (std::vector<int> {1, 2, 3, 4, 5}));
    ASSERT_EQ(after->getAtlasIndex(), 4);

    Sprite* child = static_cast<Sprite*>(parent->getChildren().at(0));
    family->removeChild(parent, true);
    EXPECT_EQ(atlasOrder(family), (std::vector<int> {1, 5}));
    EXPECT_EQ(after->getAtlasIndex(), 1);
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(parent->getAtlasIndex(), -1);
    EXPECT_EQ(child->getBatchNode(), nullptr);
    expectAtlasMatchesDescendants(family, "after removal");

    family->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(family->getDescendants().empty());
    EXPECT_EQ(family->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(before->getBatchNode(), nullptr);
}

// A child the tree refuses never reaches the atlas, so freeing it later
// leaves the batch nothing stale to read.
TEST_F(SpriteBatchNodeTest, ChildrenTheTreeRefusesStayOutOfTheAtlas)
{
    Texture2D* texture = redGreenTexture();
    texture->retain(); // the pool is emptied between cases
    struct Case
    {
        const char* name;
        bool cycle; // else: the child has another parent
    };
    for (const Case& c : {Case {"child of another node", false}, Case {"ancestor of the sprite", true}}) {
        // root (an unbatched sprite) > batch > parent; the refused child is
        // either a sprite under another node or the root itself.
        Sprite* root = markedSprite(texture, 9);
        root->retain();
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
        root->addChild(batch);
        Sprite* parent = markedSprite(texture, 1);
        batch->addChild(parent);
        Node* elsewhere = Node::create();
        elsewhere->retain();
        Sprite* refused = c.cycle ? root : markedSprite(texture, 2);
        if (!c.cycle) elsewhere->addChild(refused);

        parent->addChild(refused, 0, 7);
        EXPECT_EQ(atlasOrder(batch), (std::vector<int> {1})) << c.name;
        EXPECT_NE(refused->getBatchNode(), batch) << c.name;
        expectAtlasMatchesDescendants(batch, c.name);

        // Freeing the refused child first, then tearing the batch down, reads
        // nothing freed.
        elsewhere->release();
        batch->removeChild(parent, true);
        root->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    texture->release();
}

// Removing a node that is not its child leaves a batched sprite's batch as
// it was.
TEST_F(SpriteBatchNodeTest, RemovingAStrangerChangesNothing)
{
    Texture2D* texture = redGreenTexture();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
    Sprite* parent = markedSprite(texture, 1);
    Sprite* sibling = markedSprite(texture, 2);
    batch->addChild(parent);
    batch->addChild(sibling);
    parent->addChild(markedSprite(texture, 3));

    parent->removeChild(sibling, true);
    EXPECT_EQ(sibling->getParent(), batch);
    EXPECT_EQ(sibling->getBatchNode(), batch);
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {1, 2, 3}));
    expectAtlasMatchesDescendants(batch, "after removing a stranger");
}

TEST_F(SpriteBatchNodeTest, AtlasOrderFollowsDrawingOrderAfterTheReorderPass)
{
    Texture2D* texture = redGreenTexture();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 4);
    Sprite* a = markedSprite(texture, 1, 0);
    Sprite* b = markedSprite(texture, 2, -1);
    batch->addChild(a, a->getLocalZOrder());
    batch->addChild(b, b->getLocalZOrder());
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {1, 2})) << "arrival order until the next visit";
    batch->sortAllChildren();
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {2, 1}));
    expectAtlasMatchesDescendants(batch, "after sorting");

    // A sprite between its children of z -1 and 1, each with a subtree.
    Sprite* s = markedSprite(texture, 3, 5);
    batch->addChild(s, 5);
    Sprite* above = markedSprite(texture, 4);
    Sprite* below = markedSprite(texture, 5);
    s->addChild(above, 1);
    s->addChild(below, -1);
    below->addChild(markedSprite(texture, 6), 2);
    below->addChild(markedSprite(texture, 7), -2);
    batch->sortAllChildren();
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {2, 1, 7, 5, 6, 3, 4}));
    expectAtlasMatchesDescendants(batch, "nested");

    // Re-setting the same z changes nothing, not even the arrival order
    // among equal z.
    Sprite* p = markedSprite(texture, 8, 20);
    Sprite* q = markedSprite(texture, 9, 20);
    batch->addChild(p, 20);
    batch->addChild(q, 20);
    batch->sortAllChildren();
    batch->reorderChild(p, 20);
    batch->reorderBatch(true);
    batch->sortAllChildren();
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {2, 1, 7, 5, 6, 3, 4, 8, 9}));

    batch->reorderChild(b, 10);
    batch->sortAllChildren();
    EXPECT_EQ(atlasOrder(batch), (std::vector<int> {1, 7, 5, 6, 3, 4, 2, 8, 9}));
    expectAtlasMatchesDescendants(batch, "after reorder");

    // Quads of sprites outside the tree (label letters) go in at an index;
    // indices past the quads in use are refused.
    SpriteBatchNode* letters = SpriteBatchNode::createWithTexture(texture, 1);
    Sprite* x = markedSprite(texture, 10);
    Sprite* y = markedSprite(texture, 11);
    letters->insertQuadFromSprite(x, 0);
    letters->insertQuadFromSprite(y, 0);
    EXPECT_EQ(letters->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_EQ(letters->getTextureAtlas()->getCapacity(), 2);
    EXPECT_EQ(y->getAtlasIndex(), 0);
    EXPECT_TRUE(letters->getDescendants().empty());
    testing::internal::CaptureStdout();
    letters->insertQuadFromSprite(markedSprite(texture, 12), 5);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("index 5 refused"), std::string::npos);
    EXPECT_EQ(letters->getTextureAtlas()->getTotalQuads(), 2);
    letters->removeSpriteFromAtlas(x);
    letters->removeSpriteFromAtlas(y);

    // Only sprites can be batched.
    testing::internal::CaptureStdout();
    batch->addChild(Node::create());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("only sprites"), std::string::npos);
    EXPECT_EQ(batch->getChildrenCount(), 5u);
}

TEST_F(SpriteBatchNodeTest, ManySpritesOfOneTextureDrawWithOneCall)
{
    Texture2D* texture = redGreenTexture();
    Scene* scene = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    scene->addChild(batch);

    // An 8 x 8 checkerboard of 8-point sprites over the whole window.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            Sprite* sprite = Sprite::createWithTexture(texture, (row + column) % 2 ? kGreen : kRed);
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(static_cast<float>(column * 8), static_cast<float>(row * 8));
            batch->addChild(sprite);
        }
    }
    // One more green square over the bottom-left red one.
    Sprite* top = Sprite::createWithTexture(texture, kGreen);
    top->setAnchorPoint(Vec2(0, 0));
    batch->addChild(top, 5);

    director->runWithScene(scene);
    director->mainLoop();
    Renderer* renderer = director->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 65 * 6);
    const BatchCommand& command = batch->getBatchCommand();
    EXPECT_EQ(command.getType(), RenderCommand::Type::BATCH);
    EXPECT_EQ(command.getTextureID(), texture->getName());
    EXPECT_EQ(command.getTextureAtlas(), batch->getTextureAtlas());
    EXPECT_EQ(command.getBlendType(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    expectPixel(4, 4, 0, 255, 0, "the square on top");
    expectPixel(12, 4, 0, 255, 0, "green cell");
    expectPixel(20, 4, 255, 0, 0, "red cell");
    expectPixel(4, 12, 0, 255, 0, "green cell above");
    expectPixel(60, 60, 255, 0, 0, "top right red cell");

    // Below the board now; a moved sprite is re-written into the atlas and
    // drawn after the cell it now covers.
    batch->reorderChild(top, -5);
    Sprite* moved = static_cast<Sprite*>(batch->getChildren().at(62)); // row 7, column 6: green
    moved->setPosition(16, 0);
    director->mainLoop();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    expectPixel(4, 4, 255, 0, 0, "the board's own red cell again");
    expectPixel(20, 4, 0, 255, 0, "the moved sprite over a red cell");
    expectPixel(52, 60, 0, 0, 0, "where the moved sprite was");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // An empty batch queues nothing.
    batch->removeAllChildrenWithCleanup(true);
    director->mainLoop();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

// A 32 x 32 texture: red where x < 8, green elsewhere. Coordinates worked
// out for it, read on the 16-wide texture, land in the red half.
Texture2D* wideTexture()
{
    std::vector<uint8_t> pixels(32 * 32 * 4, 255);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * 32 + x) * 4)];
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[2] = 0;
        }
    }
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, 32, 32,
                          Size(32, 32));
    texture->autorelease();
    return texture;
}

TEST_F(SpriteBatchNodeTest, BatchedSpritesShowTheirRectangleOfTheBatchTexture)
{
    Texture2D* texture = redGreenTexture();
    Texture2D* wide = wideTexture();
    Scene* scene = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    SpriteBatchNode* wideBatch = SpriteBatchNode::createWithTexture(wide, 0);
    scene->addChild(batch);
    scene->addChild(wideBatch);

    auto place = [](Sprite* sprite, float x, float y) {
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(x, y);
        return sprite;
    };
    // Each shows the green rectangle (8, 0, 8, 8) of the batch texture, its
    // coordinates worked out before it joined or for another texture.
    Sprite* rectBeforeJoining = place(Sprite::createWithTexture(texture, kRed), 0, 0);
    rectBeforeJoining->setTextureRect(kGreen);
    batch->addChild(rectBeforeJoining);
    Sprite* madeFromWide = place(Sprite::createWithTexture(wide, kGreen), 16, 0);
    batch->addChild(madeFromWide);
    Sprite* movedOver = place(Sprite::createWithTexture(wide, kGreen), 32, 0);
    wideBatch->addChild(movedOver);
    // Half red, half green; flipped later.
    Sprite* half = place(Sprite::createWithTexture(texture, Rect(4, 0, 8, 8)), 48, 0);
    batch->addChild(half);

    director->runWithScene(scene);
    director->mainLoop();
    expectPixel(36, 4, 0, 255, 0, "drawn by the wide batch");
    // Into the 16-wide batch after the wide one worked its coordinates out.
    movedOver->retain();
    wideBatch->removeChild(movedOver, false);
    batch->addChild(movedOver);
    movedOver->release();
    director->mainLoop();

    struct Probe
    {
        int x, y;
        int r, g, b;
        const char* what;
    };
    auto expectAll = [this](std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) expectPixel(p.x, p.y, p.r, p.g, p.b, p.what);
    };
    expectAll({{4, 4, 0, 255, 0, "rectangle set before joining"},
               {20, 4, 0, 255, 0, "made from another texture"},
               {36, 4, 0, 255, 0, "moved over from another batch"},
               {49, 4, 255, 0, 0, "left half"},
               {54, 4, 0, 255, 0, "right half"}});

    // Changed while batched.
    rectBeforeJoining->setTextureRect(kRed);
    half->setFlippedX(true);
    director->mainLoop();
    expectAll({{4, 4, 255, 0, 0, "rectangle changed in the batch"},
               {49, 4, 0, 255, 0, "flipped: left half"},
               {54, 4, 255, 0, 0, "flipped: right half"},
               {20, 4, 0, 255, 0, "untouched sprite"}});

    // Moved only: the same pictures at the new places.
    rectBeforeJoining->setPosition(0, 16);
    madeFromWide->setPosition(16, 16);
    half->setPosition(Vec2(48, 16));
    director->mainLoop();
    expectAll({{4, 20, 255, 0, 0, "moved: changed rectangle"},
               {20, 20, 0, 255, 0, "moved: made from another texture"},
               {49, 20, 0, 255, 0, "moved: flipped left half"},
               {54, 20, 255, 0, 0, "moved: flipped right half"},
               {4, 4, 0, 0, 0, "left behind"},
               {20, 4, 0, 0, 0, "left behind"},
               {49, 4, 0, 0, 0, "left behind"}});

    // Flipped back after the move.
    half->setFlippedX(false);
    director->mainLoop();
    expectAll({{49, 20, 255, 0, 0, "flipped back: left half"}, {54, 20, 0, 255, 0, "flipped back: right half"}});
}

} // namespace
} // namespace ember
