// Label cost: creating and laying out a label of 200 mixed Latin and CJK
// characters, and setting a new text on one, with the font atlas already
// holding the glyphs (as it does after a screen's first frame); plus the
// first layout into a fresh atlas, which renders every glyph once.
//
// Runs on an offscreen GL ES 2.0 context (Mesa's llvmpipe serves machines
// without a GPU). Needs the fonts-noto-cjk package.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ember/2d/text/FontAtlasCache.h"
#include "ember/2d/text/Label.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/base/StringUtils.h"
#include "ember/2d/Director.h"
#include "ember/platform/linux/HeadlessGLContext.h"
#include "ember/platform/linux/HeadlessGLView.h"
#include "ember/platform/linux/SystemFontLinux.h"

namespace {

using namespace ember;

// 200 UTF-16 units: Latin words with Korean and Japanese between them.
std::string mixedText(int variant)
{
    const char* pieces[] = {"Ostrevan ", "\xec\x98\xa4\xec\x8a\xa4\xed\x8a\xb8\xeb\xb0\x98 ", "tactics ",
                            "\xe6\x88\xa6\xe8\xa1\x93\xe3\x81\xae\xe5\x8b\x9d\xe5\x88\xa9 ", "wave ",
                            "\xeb\xb6\x80\xeb\x8c\x80 "};
    std::string text;
    std::u16string counted;
    for (int i = variant; counted.size() < 200; ++i) {
        const std::string piece = pieces[i % 6];
        std::u16string utf16;
        StringUtils::UTF8ToUTF16(piece, utf16);
        if (counted.size() + utf16.size() > 200) {
            text += std::string(200 - counted.size(), 'x');
            break;
        }
        text += piece;
        counted += utf16;
    }
    return text;
}

struct Fixture
{
    std::unique_ptr<HeadlessGLContext> context;
    HeadlessGLView* view = nullptr;
    std::string font;
    bool ok = false;

    Fixture()
    {
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
        std::string error;
        context = HeadlessGLContext::create(64, 64, &error);
        if (!context) {
            std::fprintf(stderr, "label_bench: no GL ES context: %s\n", error.c_str());
            return;
        }
        view = HeadlessGLView::createWithContext(context.get(), &error);
        if (!view) return;
        view->retain();
        Director::getInstance()->setOpenGLView(view);
        font = system_font::findFontFile("Noto Sans CJK JP");
        ok = !font.empty();
        if (!ok) std::fprintf(stderr, "label_bench: no Noto CJK font installed\n");
    }
};

Fixture& fixture()
{
    static Fixture* shared = new Fixture();
    return *shared;
}

Label* makeLabel(const std::string& text)
{
    Label* label = Label::createWithTTF(text, fixture().font, 24.0f, Size(480, 0));
    label->updateContent();
    return label;
}

void BM_CreateAndLayout(benchmark::State& state)
{
    if (!fixture().ok) return state.SkipWithError("no GL context or font");
    const std::string text = mixedText(0);
    // Keeps the atlas (and the glyphs it learnt) alive across iterations.
    Label* holder = makeLabel(text);
    holder->retain();
    for (auto _ : state) {
        Label* label = makeLabel(text);
        benchmark::DoNotOptimize(label->getContentSize());
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    holder->release();
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_CreateAndLayout)->Unit(benchmark::kMicrosecond);

void BM_SetString(benchmark::State& state)
{
    if (!fixture().ok) return state.SkipWithError("no GL context or font");
    const std::string texts[2] = {mixedText(0), mixedText(3)};
    Label* label = makeLabel(texts[1]);
    label->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    int next = 0;
    for (auto _ : state) {
        label->setString(texts[next]);
        label->updateContent();
        next ^= 1;
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label->release();
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond);

void BM_FirstLayoutFreshAtlas(benchmark::State& state)
{
    if (!fixture().ok) return state.SkipWithError("no GL context or font");
    const std::string text = mixedText(0);
    for (auto _ : state) {
        Label* label = makeLabel(text);
        benchmark::DoNotOptimize(label->getContentSize());
        PoolManager::getInstance()->getCurrentPool()->clear(); // the last holder of the atlas
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FirstLayoutFreshAtlas)->Unit(benchmark::kMicrosecond);

} // namespace
