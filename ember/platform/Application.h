// The process-wide application object. The game's application delegate
// derives from it and supplies the launch, background and foreground
// handlers; the base stores the singleton, drives the director's frame
// after a successful launch and answers the device's language, platform
// and version.
#pragma once

#include <cstddef>
#include <string>

namespace ember {

enum class LanguageType
{
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
};

class ApplicationProtocol
{
public:
    enum class Platform
    {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Tears down the script-engine holder and the autorelease pools.
    virtual ~ApplicationProtocol();

    // The game builds its first scene here; false leaves the frame loop
    // unstarted.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    virtual void setAnimationInterval(float interval) = 0;
    // The game sets the GL context attributes here, before any view exists.
    virtual void initGLContextAttrs() {}

    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol
{
public:
    // Becomes the singleton.
    Application();
    ~Application() override;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application, or null.
    static Application* getInstance();

    // Launches, then runs the frame driver (EmDirectorCaller) on this
    // thread until the director ends or its view closes. Returns 0 in every
    // case.
    int run();

    // The frame loop's period, passed on to the frame driver; the director
    // passes on its own interval.
    void setAnimationInterval(float interval) override;
    float getAnimationInterval() const { return _animationInterval; }

    // From the user's locale settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
    LanguageType getCurrentLanguage() override;
    // Two or three lowercase letters in a static buffer; "en" when the
    // locale names no language.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    // The version the game set; empty when none.
    std::string getVersion() override;
    void setVersion(const std::string& version) { _version = version; }
    // Hands the URL to the desktop's opener; false when it cannot be started.
    bool openURL(const std::string& url) override;

    virtual void applicationScreenSizeChanged(int width, int height);

    // The language code of a locale text such as "pt_BR.UTF-8" or "zh-Hans",
    // written into `out` (at most `outSize` bytes, always terminated); "en"
    // when the text has no code of two or three letters.
    static void languageCodeFromLocale(const char* locale, char* out, size_t outSize);
    // The language of a two-letter code; ENGLISH for any other.
    static LanguageType languageFromCode(const char* code);

private:
    float _animationInterval = 1.0f / 60.0f;
    std::string _version;
};

} // namespace ember
