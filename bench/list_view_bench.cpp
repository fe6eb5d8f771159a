// Scrolling list cost: one frame of the director (update, visit, render,
// present) while a list of N rows moves by a few points, on an offscreen
// GL ES 2.0 context (Mesa's llvmpipe serves machines without a GPU). Each
// row is a 300 x 40 layout with a solid background and a 32-point sprite,
// and 8 rows show at a time; the figure should not grow with N.
//
// `BM_ScrollFrameUnclipped` draws the same list with clipping off, so every
// row is visited: what the list would cost if it visited them all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFromBase64.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/ui/ListView.h"

namespace {

using namespace ember;

// A 1 x 1 white PNG.
constexpr const char* kWhitePixel
    = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGP4DwABAQEAsTj2FAAAAABJRU5ErkJggg==";

struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    HeadlessGLView* view = nullptr;
    bool ok = false;

    Fixture()
    {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        std::string error;
        context = HeadlessGLContext::create(480, 320, &error);
        if (!context) {
            std::fprintf(stderr, "list_view_bench: no GL ES context: %s\n", error.c_str());
            return;
        }
        view = HeadlessGLView::createWithContext(context.get(), &error);
        if (!view) return;
        view->retain();
        Director::getInstance()->setOpenGLView(view);
        ok = true;
    }
};

Fixture& fixture()
{
    static Fixture* shared = new Fixture();
    return *shared;
}

ui::ListView* makeList(int rows)
{
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(300, 320));
    list->setItemsMargin(0);
    for (int i = 0; i < rows; ++i) {
        ui::Layout* row = ui::Layout::create();
        row->setContentSize(Size(300, 40));
        row->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(i % 2 ? Color3B(40, 40, 60) : Color3B(60, 60, 90));
        if (Sprite* icon = utils::createSpriteFromBase64Cached(kWhitePixel, "/list_bench_icon")) {
            icon->setScale(32.0f);
            icon->setPosition(Vec2(20, 20));
            row->addChild(icon);
        }
        list->pushBackCustomItem(row);
    }
    return list;
}

void scrollFrames(benchmark::State& state, bool clipping)
{
    if (!fixture().ok) return state.SkipWithError("no GL context");
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    ui::ListView* list = makeList(static_cast<int>(state.range(0)));
    list->setClippingEnabled(clipping);
    scene->addChild(list);
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();

    // Two points a frame down the list and back: every frame moves it.
    const float span = list->getInnerContainerSize().height - 320.0f;
    float y = list->getInnerContainerPosition().y, step = 2.0f;
    for (auto _ : state) {
        if (y + step > 0.0f || y + step < -span) step = -step;
        y += step;
        list->setInnerContainerPosition(Vec2(0.0f, y));
        director->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    director->replaceScene(Scene::create());
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_ScrollFrame(benchmark::State& state)
{
    scrollFrames(state, true);
}
BENCHMARK(BM_ScrollFrame)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScrollFrameUnclipped(benchmark::State& state)
{
    scrollFrames(state, false);
}
BENCHMARK(BM_ScrollFrameUnclipped)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
