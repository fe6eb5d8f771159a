/*
 * Runs Application's launch and frame loop without a window, and checks how a language is picked
 * from the environment. A test puts its start-up steps in the launch handler; run() calls it and,
 * when it succeeds with a view installed, the director draws frames until the view asks it to end.
 * Application and Director are process-wide singletons, so a test lets its application go out of
 * scope and destroys the director it used.
 */
#include "ember/platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/platform/GLView.h"

namespace ember {
namespace {

// A launch handler given by each test.
class TestApplication : public Application
{
public:
    // Left empty, it makes the launch fail.
    std::function<bool()> launch;
    int launches = 0;
    int contextAttributeCalls = 0;

    bool applicationDidFinishLaunching() override
    {
        ++launches;
        return launch ? launch() : false;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void initGLContextAttrs() override { ++contextAttributeCalls; }
};

// A view without a surface that ends the director after a few frames.
class CountingView : public GLView
{
public:
    int swaps = 0;
    int framesBeforeEnd = 3;
    bool ended = false;

    void end() override { ended = true; }
    bool isOpenGLReady() override { return !ended; }
    void swapBuffers() override
    {
        // Equality asks for the end just once, at the third swap by default; the test's count of 3
        // then shows that no further frame was swapped.
        if (++swaps == framesBeforeEnd) Director::getInstance()->end();
    }
    void setIMEKeyboardState(bool) override {}
};

TEST(ApplicationTest, SingletonLivesWithTheObject)
{
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // The inner scope destroys the application before the last two checks.
        TestApplication app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.getTargetPlatform(), ApplicationProtocol::Platform::OS_LINUX);
        EXPECT_EQ(app.getVersion(), "");
        app.setVersion("1.2.0");
        EXPECT_EQ(app.getVersion(), "1.2.0");
        EXPECT_FALSE(app.openURL(""));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    // The pools went with the application; a new manager comes on demand.
    EXPECT_NE(PoolManager::getInstance()->getCurrentPool(), nullptr);
}

TEST(ApplicationTest, FailedLaunchStartsNoFrameLoop)
{
    TestApplication app;
    app.launch = [] { return false; };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.contextAttributeCalls, 1);

    // A launch that installs no view leaves nothing to drive either.
    app.launch = [] { return true; };
    EXPECT_EQ(app.run(), 0);
    Director::destroyInstance();
}

TEST(ApplicationTest, RunDrivesTheDirectorUntilItEnds)
{
    TestApplication app;
    // The test keeps the reference that new gives, so the view's counters can still be read after
    // run() and after the director is gone.
    auto* view = new CountingView();
    app.launch = [&] {
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setAnimationInterval(0.001f);
        director->runWithScene(Scene::create());
        return true;
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(view->swaps, 3);
    EXPECT_TRUE(view->ended);
    // The director passed its interval on when the animation started.
    EXPECT_FLOAT_EQ(app.getAnimationInterval(), 0.001f);

    // Pausing slows the frame driver to four frames a second; resuming
    // restores the interval.
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0f / 30.0f);
    director->pause();
    EXPECT_FLOAT_EQ(app.getAnimationInterval(), 0.25f);
    director->resume();
    EXPECT_FLOAT_EQ(app.getAnimationInterval(), 1.0f / 30.0f);
    Director::destroyInstance();
    // The director's reference went with its purge; this is the last.
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->release();
}

TEST(ApplicationTest, LanguageCodeFromLocale)
{
    struct Case
    {
        const char* locale;
        const char* code;
        LanguageType language;
    };
    // The letters before the first separator are the code, in lower case. A valid code need not
    // have a language of its own: "sv" stays "sv" but maps to ENGLISH. "klingon" is too long and
    // "e1" holds a digit, so both give "en".
    const Case cases[] = {
        {"pt_BR.UTF-8", "pt", LanguageType::PORTUGUESE},
        {"zh-Hans", "zh", LanguageType::CHINESE},
        {"sv_SE.UTF-8", "sv", LanguageType::ENGLISH},
        {"de:en", "de", LanguageType::GERMAN},
        {"BG", "bg", LanguageType::BULGARIAN},
        {"fil_PH", "fil", LanguageType::ENGLISH},
        {"C", "en", LanguageType::ENGLISH},
        {"POSIX", "en", LanguageType::ENGLISH},
        {"", "en", LanguageType::ENGLISH},
        {nullptr, "en", LanguageType::ENGLISH},
        {"klingon", "en", LanguageType::ENGLISH},
        {"e1_XX", "en", LanguageType::ENGLISH},
    };
    for (const Case& c : cases)
    {
        char code[8];
        Application::languageCodeFromLocale(c.locale, code, sizeof(code));
        EXPECT_STREQ(code, c.code) << (c.locale ? c.locale : "(null)");
        EXPECT_EQ(Application::languageFromCode(code), c.language) << code;
    }
    EXPECT_EQ(Application::languageFromCode("ro"), LanguageType::ROMANIAN);
    EXPECT_EQ(static_cast<int>(Application::languageFromCode("bg")), 18);
}

TEST(ApplicationTest, LanguageCodeCopyIsBounded)
{
    // The filler shows how far the call writes: with size 2 it stores 'f' and the terminator, and
    // index 2 keeps its 'x'.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    Application::languageCodeFromLocale("fil", buffer, 2);
    EXPECT_STREQ(buffer, "f");
    EXPECT_EQ(buffer[2], 'x') << "nothing written past the given size";
    // Size 0 leaves no room even for a terminator, so the buffer must stay untouched.
    Application::languageCodeFromLocale("fil", buffer, 0);
    EXPECT_STREQ(buffer, "f");
}

// Sets an environment variable for the scope, then puts it back.
class ScopedEnv
{
public:
    // Keeps the name pointer without copying it, so the name must outlive the object, as string
    // literals do. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : _name(name)
    {
        // Copied at once, since setenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_old) setenv(_name, _old->c_str(), 1);
        else unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(ApplicationTest, CurrentLanguageReadsTheLocaleSettingsInOrder)
{
    TestApplication app;
    ScopedEnv language("LANGUAGE", nullptr);
    // Set but empty counts as not set, so the search goes on to LC_MESSAGES, which wins over LANG.
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "ja_JP.UTF-8");
    ScopedEnv lang("LANG", "fr_FR.UTF-8");
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ja");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
    {
        // LANGUAGE comes before the others and may be a list; its first entry decides, here
        // "pt_BR".
        ScopedEnv first("LANGUAGE", "pt_BR:en");
        EXPECT_EQ(app.getCurrentLanguage(), LanguageType::PORTUGUESE);
    }
}

} // namespace
} // namespace ember
