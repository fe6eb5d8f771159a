/*
 * Runs the game's launch and frame loop and answers questions about the device. run calls the
 * delegate's handlers, then hands the thread to EmDirectorCaller until the loop ends. The language
 * queries read the environment anew on each call: preferredLocale picks a setting,
 * languageCodeFromLocale cuts it to a short code, and languageFromCode maps that to the enum. The
 * last Application constructed is the one getInstance returns.
 */
#include "ember/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctype.h>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ember/base/AutoreleasePool.h"
#include "ember/base/Log.h"
#include "ember/base/ScriptHooks.h"
#include "ember/platform/FrameOwner.h"
#include "ember/platform/GLView.h"
#include "ember/platform/linux/EmDirectorCaller.h"

extern char** environ;

namespace ember {

namespace {

Application* s_sharedApplication = nullptr;

// The first locale setting that names a language, in the order the C
// library consults them for messages.
const char* preferredLocale()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        // A variable that is set but empty is passed over like an unset one.
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    // languageCodeFromLocale turns the empty text into "en".
    return "";
}

} // namespace

// Runs after ~Application, so the frame driver is destroyed before the script engine and the
// pools.
ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    // A later Application may have taken the singleton's place; its pointer must survive this
    // one's end.
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
    EmDirectorCaller::destroy();
}

Application* Application::getInstance()
{
    return s_sharedApplication;
}

int Application::run()
{
    initGLContextAttrs();
    // A refused launch returns before any frame driver is requested here.
    if (!applicationDidFinishLaunching()) return 0;

    FrameOwner* owner = FrameOwner::get();
    GLView* view = owner ? owner->getOpenGLView() : nullptr;
    if (!view)
    {
        log("Application::run: the launch installed no GL view; there is no frame to drive");
        return 0;
    }
    // Kept until the loop is done: the director's purge ends it.
    view->retain();
    EmDirectorCaller* caller = EmDirectorCaller::sharedDirectorCaller();
    if (caller)
    {
        caller->setAnimationInterval(_animationInterval);
        caller->startMainLoop();
        // Returns once the director is purged; the view's end may have
        // destroyed the driver by then.
        caller->run();
    }
    else
    {
        log("Application::run: no frame driver (out of memory)");
        // owner cannot be null here, because the view was obtained from it.
        owner->end();
        owner->mainLoop();
    }
    EmDirectorCaller::destroy();
    view->release();
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    _animationInterval = interval;
    if (EmDirectorCaller* caller = EmDirectorCaller::sharedDirectorCaller()) caller->setAnimationInterval(interval);
}

void Application::languageCodeFromLocale(const char* locale, char* out, size_t outSize)
{
    if (!out || outSize == 0) return;
    // Zero-filled and given at most three letters, so it stays terminated at every step.
    char code[4] = {};
    size_t length = 0;
    bool valid = locale != nullptr;
    // Letters up to the first separator; "pt_BR.UTF-8", "zh-Hans", "de:en".
    for (const char* p = locale; valid && *p && !std::strchr("_-.@:", *p); ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        // A fourth letter makes the whole text invalid rather than cutting it: "POSIX" fails here
        // and ends as "en", while "C" is too short.
        if (!isalpha(c) || c > 0x7f || length == 3)
        {
            valid = false;
            break;
        }
        code[length++] = static_cast<char>(tolower(c));
    }
    // "C" and "POSIX" name no language.
    if (!valid || length < 2 || std::strcmp(code, "posix") == 0) std::strcpy(code, "en");

    // A small buffer cuts the code: "pt" with an outSize of 2 gives "p", and a size of 1 gives an
    // empty string.
    const size_t copied = std::min(std::strlen(code), outSize - 1);
    std::memcpy(out, code, copied);
    out[copied] = '\0';
}

LanguageType Application::languageFromCode(const char* code)
{
    struct Entry
    {
        const char* code;
        LanguageType language;
    };
    static const Entry table[] = {
        {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},    {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
        {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN},  {"ro", LanguageType::ROMANIAN},
        {"bg", LanguageType::BULGARIAN},
    };
    if (!code) return LanguageType::ENGLISH;
    for (const Entry& entry : table)
    {
        // The match is exact and case-sensitive, which suits the lowercase codes from
        // languageCodeFromLocale. A three-letter code such as "fil" matches nothing and gives
        // ENGLISH.
        if (std::strcmp(code, entry.code) == 0) return entry.language;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode()
{
    // Room for the longest code kept (three letters) and its terminator.
    static char code[4];
    // Each call rewrites the same buffer, so a caller that keeps the pointer sees the newer code.
    languageCodeFromLocale(preferredLocale(), code, sizeof(code));
    return code;
}

LanguageType Application::getCurrentLanguage()
{
    return languageFromCode(getCurrentLanguageCode());
}

ApplicationProtocol::Platform Application::getTargetPlatform()
{
    return Platform::OS_LINUX;
}

std::string Application::getVersion()
{
    return _version;
}

bool Application::openURL(const std::string& url)
{
    if (url.empty()) return false;
    // No shell: the URL is one argument, whatever it contains.
    char program[] = "xdg-open";
    // argv takes pointers to non-const characters, hence the copy of the URL and the local array
    // for the program name.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number, with 0 for success. True from this method means that
    // the opener was started, not that it opened the URL.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener whenever it finishes, without holding up the frame.
    std::thread([pid] {
        // pid is captured by value because openURL may have returned by the time this runs.
        // Without the wait, the finished opener would stay a zombie until this process ends.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::applicationScreenSizeChanged(int, int) {}

} // namespace ember
