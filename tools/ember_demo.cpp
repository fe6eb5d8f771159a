// The engine on the desktop until the game can start on its own: a window
// with a scene of coloured layers in motion, a menu of buttons, a panel made
// of widgets, a tune playing and a blip on every click. Escape or closing the
// window ends it. `--headless --frames N` draws N frames without a display and
// exits, for machines with no screen. `--ui-dump FILE` keeps FILE holding the
// screen's tappable buttons (JSON), for a scripted player. Without a sound
// device everything runs silently.
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteFrame.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/2d/text/Label.h"
#include "ember/audio/SimpleAudioEngine.h"
#include "ember/audio/linux/AuAudioSession.h"
#include "ember/base/EventListenerCustom.h"
#include "ember/base/EventListenerKeyboard.h"
#include "ember/base/EventListenerTouch.h"
#include "ember/base/Touch.h"
#include "ember/base/Version.h"
#include "ember/platform/Application.h"
#include "ember/platform/linux/GLViewImpl.h"
#include "ember/platform/linux/SystemFontLinux.h"
#include "ember/renderer/Texture2D.h"
#include "ember/ui/Layout.h"
#include "ember/ui/Scale9Sprite.h"
#include "ember/ui/UiListingFile.h"

namespace {

using namespace ember;

constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;

struct Options
{
    bool headless = false;
    long frames = 0;  // 0: until closed
    std::string uiDump;  // empty: no listing file
};

void printUsage()
{
    std::fprintf(stderr, "usage: ember-demo [--headless --frames N] [--ui-dump FILE]\n");
}

// False on anything it does not understand.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--headless") == 0) options.headless = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            errno = 0;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0' || frames <= 0) return false;
            options.frames = frames;
        }
        else if (std::strcmp(argv[i], "--ui-dump") == 0 && i + 1 < argc) options.uiDump = argv[++i];
        else return false;
    }
    // Without a display nothing would ever close the run.
    return !options.headless || options.frames > 0;
}

// The demo's sounds, made at start-up (no recordings are shipped) in a folder
// of their own that goes when the demo ends.
class DemoSounds
{
public:
    DemoSounds()
    {
        _folder = std::filesystem::temp_directory_path() / ("ember-demo-" + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::create_directories(_folder, error);
        // A slow four-note tune, and a short falling blip.
        std::vector<short> tune;
        for (double note : {220.0, 277.18, 329.63, 277.18}) addTone(tune, note, 0.5, 2500.0);
        std::vector<short> blip;
        for (int i = 0; i < 4410; ++i) {
            const double fade = 1.0 - i / 4410.0;
            blip.push_back(static_cast<short>(9000.0 * fade * std::sin(2.0 * M_PI * (1200.0 - 0.08 * i) * i / 44100.0)));
        }
        _ready = write(music(), SF_FORMAT_OGG | SF_FORMAT_VORBIS, tune) &&
                 write(effect(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, blip);
        if (!_ready) std::fprintf(stderr, "ember-demo: cannot write the demo's sounds; it stays silent\n");
    }
    ~DemoSounds()
    {
        std::error_code error;
        std::filesystem::remove_all(_folder, error);
    }

    bool ready() const { return _ready; }
    std::string music() const { return (_folder / "tune.ogg").string(); }
    std::string effect() const { return (_folder / "blip.wav").string(); }

private:
    static void addTone(std::vector<short>& samples, double hertz, double seconds, double amplitude)
    {
        const int frames = static_cast<int>(seconds * 44100);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::fmin(1.0, std::fmin(i, frames - i) / 2205.0);
            samples.push_back(static_cast<short>(amplitude * envelope * std::sin(2.0 * M_PI * hertz * i / 44100.0)));
        }
    }
    static bool write(const std::string& path, int format, const std::vector<short>& samples)
    {
        SF_INFO info{};
        info.channels = 1;
        info.samplerate = 44100;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file) return false;
        const sf_count_t frames = static_cast<sf_count_t>(samples.size());
        const bool written = sf_writef_short(file, samples.data(), frames) == frames;
        return sf_close(file) == 0 && written;
    }

    std::filesystem::path _folder;
    bool _ready = false;
};

// A square that drifts, swings and pulses for ever.
LayerColor* makeDancer(const Color4B& color, const Vec2& position, float size, float period)
{
    LayerColor* square = LayerColor::create(color, size, size);
    square->setIgnoreAnchorPointForPosition(false);
    square->setAnchorPoint(Vec2(0.5f, 0.5f));
    square->setPosition(position);
    auto* drift = MoveBy::create(period, Vec2(260.0f, 0.0f));
    auto* fade = FadeTo::create(period / 2.0f, 90);
    auto* unfade = FadeTo::create(period / 2.0f, 255);
    square->runAction(RepeatForever::create(Sequence::create(drift, drift->reverse())));
    square->runAction(RepeatForever::create(Sequence::create(fade, unfade)));
    square->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(period / 2.0f, 45.0f), RotateTo::create(period / 2.0f, -45.0f))));
    return square;
}

// A line of text in a font from the system's packages; none when the font
// is missing (the demo runs on without it).
Label* makeText(const std::string& text, const char* family, float size, const Vec2& position)
{
    const std::string font = system_font::findFontFile(family);
    Label* label = font.empty() ? nullptr : Label::createWithTTF(text, font, size);
    if (label) label->setPosition(position);
    return label;
}

// Greetings in the game's three languages, each with an effect of its own.
void addGreetings(Scene* scene)
{
    if (Label* english = makeText("Welcome to Ostrevan", "DejaVu Sans", 44.0f, Vec2(kDesignWidth / 2.0f, 580.0f)))
    {
        english->enableOutline(Color4B(40, 30, 90, 255), 3);
        scene->addChild(english);
    }
    // Korean and Japanese: "welcome" in each.
    if (Label* korean = makeText("\xec\x98\xa4\xec\x8a\xa4\xed\x8a\xb8\xeb\xb0\x98\xec\x97\x90 "
                                 "\xec\x98\xa4\xec\x8b\xa0 \xea\xb2\x83\xec\x9d\x84 "
                                 "\xed\x99\x98\xec\x98\x81\xed\x95\xa9\xeb\x8b\x88\xeb\x8b\xa4",
                                 "Noto Sans CJK KR", 34.0f, Vec2(kDesignWidth / 2.0f, 520.0f)))
    {
        korean->enableShadow(Color4B(0, 0, 0, 200), Size(3, -3));
        korean->setTextColor(Color4B(255, 230, 150, 255));
        scene->addChild(korean);
    }
    if (Label* japanese = makeText("\xe3\x82\xaa\xe3\x82\xb9\xe3\x83\x88\xe3\x83\xac\xe3\x83\xb4\xe3\x82\xa1"
                                   "\xe3\x83\xb3\xe3\x81\xb8\xe3\x82\x88\xe3\x81\x86\xe3\x81\x93\xe3\x81\x9d",
                                   "Noto Sans CJK JP", 34.0f, Vec2(kDesignWidth / 2.0f, 470.0f)))
    {
        japanese->enableOutline(Color4B(150, 20, 40, 255), 2);
        scene->addChild(japanese);
    }
    // Wrapped and centred in a box, as the game's dialogues are.
    if (Label* wrapped = makeText("Labels wrap by words, break CJK text anywhere, align, clamp and shrink.",
                                  "DejaVu Sans", 22.0f, Vec2(kDesignWidth - 200.0f, 120.0f)))
    {
        wrapped->setDimensions(300.0f, 0.0f);
        wrapped->setAlignment(TextHAlignment::CENTER);
        scene->addChild(wrapped);
    }
}

// A button face: a coloured box with a caption.
Node* buttonFace(const Color4B& fill, const std::string& caption)
{
    LayerColor* face = LayerColor::create(fill, 150.0f, 44.0f);
    if (Label* text = makeText(caption, "DejaVu Sans", 20.0f, Vec2(75.0f, 22.0f))) face->addChild(text);
    return face;
}

// A menu in the bottom left corner: a button that sends a spark up from
// the middle, and a toggle that shows and hides the panel.
Menu* makeMenu(Scene* scene, Node* panel)
{
    auto* jump = MenuItemSprite::createWithCallback(
        buttonFace(Color4B(60, 120, 200, 255), "Jump!"), buttonFace(Color4B(120, 180, 255, 255), "Jump!"),
        [scene](Ref*) {
            LayerColor* spark = LayerColor::create(Color4B(255, 255, 255, 255), 30.0f, 30.0f);
            spark->setPosition(Vec2(kDesignWidth / 2.0f - 15.0f, kDesignHeight / 2.0f - 15.0f));
            spark->runAction(Sequence::create(JumpBy::create(0.8f, Vec2(0.0f, 0.0f), 160.0f, 1),
                                              FadeOut::create(0.4f),
                                              CallFuncN::create([](Node* node) { node->removeFromParent(); })));
            scene->addChild(spark);
        });
    auto* shown = MenuItemSprite::createWithoutCallback(buttonFace(Color4B(60, 160, 90, 255), "Panel: on"),
                                                        buttonFace(Color4B(120, 220, 150, 255), "Panel: on"),
                                                        nullptr);
    auto* hidden = MenuItemSprite::createWithoutCallback(buttonFace(Color4B(140, 60, 60, 255), "Panel: off"),
                                                         buttonFace(Color4B(200, 110, 110, 255), "Panel: off"),
                                                         nullptr);
    auto* toggle = MenuItemToggle::createWithCallback(
        [panel](Ref* sender) { panel->setVisible(static_cast<MenuItemToggle*>(sender)->getSelectedIndex() == 0); },
        shown, hidden);
    if (!jump || !toggle) return nullptr;
    // Stable names for scripted players.
    jump->setName("demo.jump");
    toggle->setName("demo.panel");
    jump->setPosition(Vec2(100.0f, 110.0f));
    toggle->setPosition(Vec2(270.0f, 110.0f));
    Menu* menu = Menu::create(jump, toggle);
    if (menu) menu->setPosition(Vec2::ZERO);
    return menu;
}

// A 24 x 24 frame: a dark 6-pixel border round a light centre, to stretch
// as nine slices.
Texture2D* makeFrameTexture()
{
    constexpr int kSide = 24, kBorder = 6;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool border = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
            const std::uint8_t shade = border ? 50 : 235;
            pixels.insert(pixels.end(), {shade, shade, static_cast<std::uint8_t>(shade + 20), 255});
        }
    auto* texture = new Texture2D();
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, kSide,
                               kSide, Size(kSide, kSide)))
    {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// A panel of widgets: a clipping layout on a nine-slice frame that stacks
// a title and a row of colour swatches; tapping a swatch tints the frame.
ui::Layout* makePanel()
{
    ui::Layout* panel = ui::Layout::create();
    panel->setContentSize(Size(320.0f, 190.0f));
    panel->setPosition(Vec2(kDesignWidth - 350.0f, 210.0f));
    panel->setLayoutType(ui::Layout::Type::VERTICAL);
    // A rectangle: the scissor box clips it without a stencil buffer.
    panel->setClippingType(ui::Layout::ClippingType::SCISSOR);
    panel->setClippingEnabled(true);
    if (Texture2D* texture = makeFrameTexture())
    {
        ui::Scale9Sprite* frame = ui::Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(texture, Rect(0.0f, 0.0f, 24.0f, 24.0f)), Rect(8.0f, 8.0f, 8.0f, 8.0f));
        frame->setAnchorPoint(Vec2::ZERO);
        frame->setPreferredSize(panel->getContentSize());
        panel->addProtectedChild(frame, -1);
    }

    // The title: a widget holding a label, so that the layout places it.
    ui::Widget* title = ui::Widget::create();
    title->ignoreContentAdaptWithSize(false);
    title->setContentSize(Size(300.0f, 60.0f));
    if (Label* text = makeText("A panel of widgets", "DejaVu Sans", 24.0f, Vec2(150.0f, 30.0f)))
    {
        text->setTextColor(Color4B(30, 30, 60, 255));
        title->addChild(text);
    }
    auto* titleParameter = ui::LinearLayoutParameter::create();
    titleParameter->setGravity(ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    titleParameter->setMargin(ui::Margin(0.0f, 12.0f, 0.0f, 0.0f));
    title->setLayoutParameter(titleParameter);
    panel->addChild(title);

    ui::Layout* row = ui::Layout::create();
    row->setLayoutType(ui::Layout::Type::HORIZONTAL);
    row->setContentSize(Size(280.0f, 80.0f));
    auto* rowParameter = ui::LinearLayoutParameter::create();
    rowParameter->setGravity(ui::LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
    rowParameter->setMargin(ui::Margin(0.0f, 20.0f, 0.0f, 0.0f));
    row->setLayoutParameter(rowParameter);
    panel->addChild(row);

    const Color3B swatches[] = {Color3B(230, 90, 90), Color3B(90, 200, 120), Color3B(90, 140, 240)};
    for (const Color3B& colour : swatches)
    {
        ui::Layout* swatch = ui::Layout::create();
        swatch->setName("demo.swatch." + std::to_string(row->getChildrenCount() + 1));
        swatch->setContentSize(Size(72.0f, 72.0f));
        swatch->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        swatch->setBackGroundColor(colour);
        swatch->setTouchEnabled(true);
        // Pressed: a little smaller while the finger stays on it.
        swatch->addTouchEventListener([swatch](Ref*, ui::Widget::TouchEventType) {
            swatch->setScale(swatch->isHighlighted() ? 0.9f : 1.0f);
        });
        swatch->addClickEventListener([panel, colour](Ref*) {
            for (Node* part : panel->getProtectedChildren()) part->setColor(colour);
        });
        auto* parameter = ui::LinearLayoutParameter::create();
        parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
        parameter->setMargin(ui::Margin(16.0f, 0.0f, 0.0f, 0.0f));
        swatch->setLayoutParameter(parameter);
        row->addChild(swatch);
    }
    return panel;
}

Scene* makeScene(const DemoSounds& sounds)
{
    Scene* scene = Scene::create();
    scene->setName("demo");
    scene->addChild(LayerGradient::create(Color4B(20, 24, 60, 255), Color4B(90, 30, 80, 255), Vec2(0.0f, -1.0f)));

    // A band that breathes across the middle.
    LayerColor* band = LayerColor::create(Color4B(250, 200, 60, 255), kDesignWidth, 80.0f);
    band->setPosition(Vec2(0.0f, kDesignHeight / 2.0f - 40.0f));
    band->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.5f, 1.0f, 0.4f), ScaleTo::create(1.5f, 1.0f, 1.0f))));
    scene->addChild(band);

    scene->addChild(makeDancer(Color4B(230, 70, 70, 255), Vec2(200.0f, 480.0f), 120.0f, 2.0f));
    scene->addChild(makeDancer(Color4B(70, 200, 120, 255), Vec2(300.0f, 160.0f), 90.0f, 3.0f));
    scene->addChild(makeDancer(Color4B(80, 140, 240, 255), Vec2(620.0f, 320.0f), 150.0f, 4.0f));
    addGreetings(scene);

    // A touch (or click) sends a small square jumping from where it landed.
    auto* touches = EventListenerTouchOneByOne::create();
    const std::string blip = sounds.ready() ? sounds.effect() : "";
    touches->onTouchBegan = [scene, blip](Touch* touch, Event*) {
        if (!blip.empty()) audio::SimpleAudioEngine::getInstance()->playEffect(blip.c_str());
        LayerColor* spark = LayerColor::create(Color4B(255, 255, 255, 255), 30.0f, 30.0f);
        spark->setPosition(touch->getLocation() - Vec2(15.0f, 15.0f));
        spark->runAction(Sequence::create(JumpBy::create(0.8f, Vec2(0.0f, 0.0f), 120.0f, 1), FadeOut::create(0.4f),
                                          CallFuncN::create([](Node* node) { node->removeFromParent(); })));
        scene->addChild(spark);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);

    // Above the background, so that buttons and swatches take their touches
    // first (the spark listener belongs to the scene, drawn below them).
    ui::Layout* panel = makePanel();
    scene->addChild(panel);
    if (Menu* menu = makeMenu(scene, panel)) scene->addChild(menu);
    return scene;
}

class DemoApplication : public Application
{
public:
    explicit DemoApplication(const Options& options)
        : _options(options)
    {
    }

    bool applicationDidFinishLaunching() override
    {
        std::string error;
        GLViewImpl* view = _options.headless
                               ? GLViewImpl::createHeadless("ember demo", static_cast<int>(kDesignWidth),
                                                            static_cast<int>(kDesignHeight), &error)
                               : GLViewImpl::createWithRect("ember demo", Rect(-1, -1, kDesignWidth, kDesignHeight),
                                                            &error);
        if (!view)
        {
            std::fprintf(stderr, "ember-demo: %s\n", error.c_str());
            if (!_options.headless) std::fprintf(stderr, "ember-demo: without a display, try --headless --frames N\n");
            _exitCode = 1;
            return false;
        }
        const std::string driver = view->getVideoDriverName();
        const char* forcedDriver = std::getenv("SDL_VIDEODRIVER");
        const bool driverChosen = forcedDriver && *forcedDriver;
        if (!_options.headless && (driver == "offscreen" || driver == "dummy") && !driverChosen)
        {
            std::fprintf(stderr, "ember-demo: no display to show a window on; try --headless --frames N\n");
            view->end();
            _exitCode = 1;
            return false;
        }

        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);
        director->setAnimationInterval(1.0f / 60.0f);
        director->setDisplayStats(true);
        director->runWithScene(makeScene(_sounds));
        if (_sounds.ready()) {
            audio::SimpleAudioEngine* sound = audio::SimpleAudioEngine::getInstance();
            sound->setBackgroundMusicVolume(0.7f);
            sound->setEffectsVolume(0.5f);
            sound->playBackgroundMusic(_sounds.music().c_str(), true);
        }

        EventDispatcher* dispatcher = director->getEventDispatcher();
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [](EventKeyboard::KeyCode code, Event*) {
            if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
        };
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
        if (!_options.uiDump.empty()) ui::inspector::enableListingFile(_options.uiDump);
        auto* frameCounter = EventListenerCustom::create(Director::EVENT_AFTER_DRAW, [this](EventCustom*) {
            ++_framesDrawn;
            if (_options.frames > 0 && _framesDrawn == _options.frames) Director::getInstance()->end();
        });
        dispatcher->addEventListenerWithFixedPriority(frameCounter, 1);

        _mode = _options.headless ? "headless" : "window (" + driver + ")";
        std::printf("%s: %s\n", emberVersion(), _mode.c_str());
        return true;
    }
    // Minimising the window interrupts the sound, as a call does on a phone.
    void applicationDidEnterBackground() override
    {
        Director::getInstance()->stopAnimation();
        audio::AuAudioSession::sharedInstance().beginInterruption();
    }
    void applicationWillEnterForeground() override
    {
        audio::AuAudioSession::sharedInstance().endInterruption();
        Director::getInstance()->startAnimation();
    }

    int exitCode() const { return _exitCode; }
    long framesDrawn() const { return _framesDrawn; }
    const std::string& mode() const { return _mode; }

private:
    Options _options;
    DemoSounds _sounds;
    int _exitCode = 0;
    long _framesDrawn = 0;
    std::string _mode;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
    {
        printUsage();
        return 2;
    }
    DemoApplication app(options);
    app.run();
    // The sound device closes before the demo's sound files go.
    ember::audio::SimpleAudioEngine::end();
    if (app.exitCode() != 0) return app.exitCode();
    std::printf("ember-demo: drew %ld frames at %.0fx%.0f design units, %s\n", app.framesDrawn(), kDesignWidth,
                kDesignHeight, app.mode().c_str());
    return 0;
}
