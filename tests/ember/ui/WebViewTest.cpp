// The web view's desktop stand-in: which addresses go to the browser, the
// opener run without a shell, navigations decided by the script scheme and
// the should-start callback, outcomes on the next frame, and the page
// view's visibility and frame following the widget.
#include "ember/ui/WebView.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "ember/ui/linux/BrowserLauncher.h"
#include "ember/ui/linux/WebViewImplLinux.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"
#include "tests/ember/platform/TempDir.h"

namespace ember {
namespace {

using experimental::ui::WebView;
using experimental::ui::WebViewImplLinux;
using Log = std::vector<std::string>;

TEST(BrowserUrlTest, OnlyHttpAndHttpsAddressesGoToTheBrowser)
{
    struct Case
    {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://example.com/a;b$(c)`d`", true},  // one argument, never a command
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"http://exa mple.com", false},
        {" http://example.com", false},
        {"http://example.com/\n", false},
        {"http://", false},
        {"http:///path", false},
        {"http:/example.com", false},
        {"ftp://example.com", false},
        {"-http://example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ember::ui::browser::isBrowserUrl(c.url), c.opens) << c.url;
}

// A stand-in opener that writes its arguments, one a line, beside itself.
std::string writeOpener(const test::TempDir& dir)
{
    const std::string path = dir.file("opener");
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/arguments\"\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(BrowserUrlTest, TheOpenerGetsTheAddressAsOneArgumentWithoutAShell)
{
    test::TempDir dir;
    const std::string opener = writeOpener(dir);
    const std::string url = "https://example.com/a;touch${IFS}pwned?q=$(id)&r=`id`|x";
    std::promise<int> exited;
    ASSERT_TRUE(ember::ui::browser::openInBrowser(url, opener, [&](int status) { exited.set_value(status); }));
    std::future<int> status = exited.get_future();
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(status.get(), 0);
    EXPECT_EQ(test::readFile(dir.file("arguments")), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    // Refused addresses and missing openers start nothing, with a log line.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ember::ui::browser::openInBrowser("file:///etc/passwd", opener));
    EXPECT_FALSE(ember::ui::browser::openInBrowser("https://example.com", dir.file("missing")));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("only http and https addresses open"), std::string::npos) << output;
    EXPECT_NE(output.find("cannot start"), std::string::npos) << output;
}

class WebViewTest : public test::TouchSceneTest
{
protected:
    void SetUp() override
    {
        TouchSceneTest::SetUp();
        if (!view) return;
        // Kept across frames, which empty the autorelease pool.
        webView = WebView::create();
        webView->retain();
        standIn()->setOpener("true");
        webView->setOnDidFinishLoading([this](WebView*, const std::string& url) { log.push_back("finished " + url); });
        webView->setOnDidFailLoading([this](WebView*, const std::string& url) { log.push_back("failed " + url); });
        webView->setOnJSCallback([this](WebView*, const std::string& url) { log.push_back("script " + url); });
    }

    void TearDown() override
    {
        if (webView) webView->release();
        TouchSceneTest::TearDown();
    }

    WebViewImplLinux* standIn() const { return static_cast<WebViewImplLinux*>(webView->getImpl()); }
    // Outcomes arrive on the next frame.
    Log nextFrame()
    {
        director->mainLoop();
        Log taken;
        taken.swap(log);
        return taken;
    }
    // A page handed to the opener arrives on the first frame after the
    // opener ends.
    Log untilReported()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (log.empty() && std::chrono::steady_clock::now() < deadline) director->mainLoop();
        return nextFrame();
    }

    WebView* webView = nullptr;
    Log log;
};

TEST_F(WebViewTest, NavigationsAreDecidedThenOpenedOrFailed)
{
    // Without a should-start callback every navigation may start.
    webView->loadURL("https://example.com/news");
    EXPECT_TRUE(log.empty()) << "nothing before the next frame";
    EXPECT_EQ(untilReported(), Log{"finished https://example.com/news"});
    EXPECT_EQ(standIn()->getURL(), "https://example.com/news");

    // The script scheme never loads: the script callback gets the whole address.
    webView->setJavascriptInterfaceScheme("game");
    webView->loadURL("game://close?now=1");
    EXPECT_EQ(log, Log{"script game://close?now=1"});
    EXPECT_EQ(nextFrame(), Log{"script game://close?now=1"});

    // The should-start callback decides the rest.
    webView->setOnShouldStartLoading(
        [](WebView*, const std::string& url) { return url.find("ok") != std::string::npos; });
    webView->loadURL("https://example.com/blocked");
    EXPECT_EQ(nextFrame(), Log{});
    webView->loadURL("javascript:ok()");
    EXPECT_EQ(nextFrame(), Log{"failed javascript:ok()"});

    // An opener that cannot start fails the page.
    standIn()->setOpener("/nonexistent/opener");
    testing::internal::CaptureStdout();
    webView->loadURL("https://example.com/ok");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nextFrame(), Log{"failed https://example.com/ok"});

    // So does one that starts but fails, as xdg-open does without a browser.
    standIn()->setOpener("false");
    testing::internal::CaptureStdout();
    webView->loadURL("https://example.com/ok/again");
    const Log reported = untilReported();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reported, Log{"failed https://example.com/ok/again"});
    EXPECT_NE(output.find("false ended with status 1"), std::string::npos) << output;
}

TEST_F(WebViewTest, ThePageViewShowsOnlyInARunningSceneWhileVisible)
{
    webView->setVisible(true);
    EXPECT_FALSE(standIn()->isShown()) << "not in a running scene";
    scene->addChild(webView);
    EXPECT_TRUE(standIn()->isShown()) << "shown on entering";
    webView->setVisible(false);
    EXPECT_FALSE(standIn()->isShown());
    webView->setVisible(true);
    EXPECT_TRUE(standIn()->isShown());
    webView->removeFromParent();
    EXPECT_FALSE(standIn()->isShown()) << "leaving hides it though the widget stays visible";
    EXPECT_TRUE(webView->isVisible());
}

TEST_F(WebViewTest, ThePageViewFollowsTheWidgetOnAndOffTheScreen)
{
    // The view is 64 x 64 pixels, one point a pixel, y down from the top.
    webView->setContentSize(Size(32, 16));
    webView->setAnchorPoint(Vec2::ZERO);
    webView->setPosition(Vec2(8, 4));
    scene->addChild(webView);
    director->mainLoop();
    EXPECT_EQ(standIn()->getFrame(), Rect(8, 44, 32, 16));
    webView->setPosition(Vec2(-100, 4));
    director->mainLoop();
    EXPECT_EQ(standIn()->getFrame(), Rect(-100, 44, 32, 16)) << "off the screen, unclipped";
}

TEST_F(WebViewTest, ClonesShareTheCallbacksNotThePageView)
{
    auto* copy = dynamic_cast<WebView*>(webView->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getImpl(), webView->getImpl());
    copy->getOnDidFinishLoading()(copy, "x");
    EXPECT_EQ(log, Log{"finished x"});
    EXPECT_FALSE(copy->getOnShouldStartLoading());
}

TEST(WebViewBaseAddressTest, RelativeAddressesResolveInTheResourceFolder)
{
    struct Case
    {
        const char* address;
        const char* resolved;
    };
    const Case cases[] = {
        {"my page", "/res/Resources/my%20page/"},
        {"", "/res/Resources/"},
        {"/abs/dir/", "/abs/dir/"},
        {"/abs dir", "/abs%20dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebViewImplLinux::baseAddress(c.address, "/res/Resources/"), c.resolved) << c.address;
}

} // namespace
} // namespace ember
