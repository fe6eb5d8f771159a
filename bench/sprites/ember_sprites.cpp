// The sprite scenario through our engine, the way a game on it would draw:
// one Sprite node per sprite in the running scene, moved with setPosition,
// tinted with setColor and setOpacity, and a frame of the director's own loop
// (update, visit, render, present). The renderer batches what shares a
// material; the draw-call figure is the renderer's own counter.
//
// `--batch-node` puts the sprites under SpriteBatchNodes instead, the
// engine's hand-batched form (one per texture and per 16,384 sprites; in
// `multi` that groups sprites by texture, as SFML's vertex-array variant does).
//
// Engine-only case: `--variant particles --n P` draws one emitter holding P
// live particles instead of sprites (textured at the scenario's size).
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/ParticleSystemQuad.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "ember/base/RandomHelper.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/renderer/Renderer.h"
#include "ember/renderer/Texture2D.h"
#include "scenario.h"

namespace {

using namespace ember;

constexpr float kFrameSeconds = 1.0f / 60.0f;

Texture2D* makeTexture(int side, const std::vector<uint8_t>& pixels)
{
    auto* texture = new Texture2D();
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                               side, side, Size(static_cast<float>(side), static_cast<float>(side))))
    {
        texture->release();
        return nullptr;
    }
    // Nearest sampling, as the other programs draw.
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// The scenario's window coordinates are y-down with the sprite's top-left
// corner; ours are y-up with the anchor at the bottom-left corner.
Vec2 toScene(const sprites::Sprite& s, int size)
{
    return Vec2(s.x, static_cast<float>(sprites::kWindowHeight - size) - s.y);
}

ParticleSystemQuad* makeEmitter(int particles, Texture2D* texture)
{
    ParticleSystemQuad* emitter = ParticleSystemQuad::createWithTotalParticles(particles);
    if (!emitter) return nullptr;
    const float life = 1.0f;
    emitter->setTexture(texture);
    emitter->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    emitter->setDuration(ParticleSystem::DURATION_INFINITY);
    emitter->setPosition(Vec2(sprites::kWindowWidth / 2.0f, sprites::kWindowHeight / 2.0f));
    emitter->setPosVar(Vec2(200.0f, 150.0f));
    emitter->setLife(life);
    emitter->setLifeVar(0.0f);
    // Exactly as many born per second as die: the pool stays full.
    emitter->setEmissionRate(static_cast<float>(particles) / life);
    emitter->setGravity(Vec2(0.0f, -60.0f));
    emitter->setSpeed(80.0f);
    emitter->setSpeedVar(30.0f);
    emitter->setAngle(90.0f);
    emitter->setAngleVar(180.0f);
    const float size = emitter->getTexture() ? emitter->getTexture()->getContentSize().width : 8.0f;
    emitter->setStartSize(size);
    emitter->setEndSize(size);
    emitter->setStartColor(Color4F(0.9f, 0.7f, 0.4f, 0.9f));
    emitter->setStartColorVar(Color4F(0.1f, 0.3f, 0.4f, 0.1f));
    emitter->setEndColor(Color4F(0.5f, 0.6f, 1.0f, 0.4f));
    emitter->setStartSpinVar(90.0f);
    emitter->setEndSpinVar(90.0f);
    return emitter;
}

} // namespace

int main(int argc, char** argv)
{
    // `--variant particles` is ours alone; the shared parser knows the three
    // sprite variants.
    std::vector<char*> args(argv, argv + argc);
    bool particles = false;
    for (size_t i = 1; i + 1 < args.size(); ++i)
    {
        if (std::strcmp(args[i], "--variant") == 0 && std::strcmp(args[i + 1], "particles") == 0)
        {
            particles = true;
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    sprites::Options options;
    if (!sprites::parseOptions(static_cast<int>(args.size()), args.data(), options, {"--batch-node"})) return 2;
    const bool batchNodes = options.has("--batch-node");

    // The surface a desktop program asks for (the engine's default is the
    // 16-bit colour of small devices): 8 bits a channel, as SDL2 and SFML
    // get, and SDL2's default 16-bit depth.
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 16;
    attrs.stencilBits = 0;
    GLView::setGLContextAttrs(attrs);

    std::string error;
    GLViewImpl* view = GLViewImpl::createWithRect(
        "ember_sprites", Rect(-1, -1, sprites::kWindowWidth, sprites::kWindowHeight), &error);
    if (!view)
    {
        std::fprintf(stderr, "ember_sprites: %s\n", error.c_str());
        return 1;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(static_cast<float>(sprites::kWindowWidth),
                                  static_cast<float>(sprites::kWindowHeight), ResolutionPolicy::EXACT_FIT);
    director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    director->setDisplayStats(false);
    // A fixed step per frame, as the scenario's motion is per frame.
    Director::Clock::time_point clock{};
    director->setTimeSource([&clock] {
        clock += std::chrono::microseconds(16667);
        return clock;
    });
    RandomHelper::seed(options.seed);

    const int size = options.size;
    std::vector<Texture2D*> textures;
    std::vector<Rect> regions(sprites::kTextureCount, Rect(0, 0, static_cast<float>(size), static_cast<float>(size)));
    if (options.variant == sprites::Variant::Atlas)
    {
        textures.assign(sprites::kTextureCount, makeTexture(2 * size, sprites::atlasPixels(size)));
        for (int k = 0; k < sprites::kTextureCount; ++k)
        {
            const sprites::Region r = sprites::atlasRegion(size, k);
            regions[static_cast<size_t>(k)] = Rect(static_cast<float>(r.x), static_cast<float>(r.y),
                                                   static_cast<float>(r.w), static_cast<float>(r.h));
        }
    }
    else
    {
        for (int k = 0; k < sprites::kTextureCount; ++k) textures.push_back(makeTexture(size, sprites::texturePixels(size, k)));
    }
    for (Texture2D* t : textures)
    {
        if (!t)
        {
            std::fprintf(stderr, "ember_sprites: could not make a %d×%d texture\n", size, size);
            return 1;
        }
    }

    Scene* stage = Scene::create();
    // The scenario's sprites; none in the particle case.
    sprites::Options sceneOptions = options;
    if (particles) sceneOptions.n = 0;
    sprites::Scene scene(sceneOptions);
    std::vector<Sprite*> nodes;
    nodes.reserve(scene.sprites.size());
    // With batch nodes: the one each texture is filling now (in `atlas` the
    // four regions share one texture, hence one batch node).
    constexpr ssize_t kBatchNodeCapacity = 16384;
    std::map<Texture2D*, SpriteBatchNode*> openBatch;
    for (const sprites::Sprite& s : scene.sprites)
    {
        const auto k = static_cast<size_t>(s.texture);
        Sprite* sprite = Sprite::createWithTexture(textures[k], regions[k]);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(toScene(s, size));
        sprite->setColor(Color3B(s.tint.r, s.tint.g, s.tint.b));
        sprite->setOpacity(s.tint.a);
        Node* parent = stage;
        if (batchNodes)
        {
            SpriteBatchNode*& batch = openBatch[textures[k]];
            if (!batch || batch->getChildrenCount() >= kBatchNodeCapacity)
            {
                batch = SpriteBatchNode::createWithTexture(textures[k], kBatchNodeCapacity);
                stage->addChild(batch);
            }
            parent = batch;
        }
        parent->addChild(sprite);
        nodes.push_back(sprite);
    }
    ParticleSystemQuad* emitter = nullptr;
    if (particles)
    {
        emitter = makeEmitter(options.n, textures[0]);
        if (!emitter)
        {
            std::fprintf(stderr, "ember_sprites: could not make an emitter of %d particles\n", options.n);
            return 1;
        }
        stage->addChild(emitter);
    }
    director->runWithScene(stage);
    director->mainLoop();
    // Fill the emitter before anything is measured: a life's worth of steps.
    if (emitter)
    {
        for (int i = 0; i < 70; ++i) emitter->update(kFrameSeconds);
    }

    Renderer* renderer = director->getRenderer();
    int frame = 0;
    int64_t drawCalls = 0;
    sprites::Result result = sprites::run(options, scene, [&] {
        for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->setPosition(toScene(scene.sprites[i], size));
        director->mainLoop();
        glFinish();
        if (frame++ >= options.warmup) drawCalls += renderer->getDrawnBatches();
    });
    // The renderer's own count, unless the GL shim counted (it sees every call).
    if (result.drawCallsPerFrame < 0) result.drawCallsPerFrame = static_cast<double>(drawCalls) / options.frames;
    sprites::printResult(batchNodes ? "ember-batch-node" : "ember", options, result, particles ? "particles" : nullptr);

    director->end();
    director->mainLoop();
    return 0;
}
