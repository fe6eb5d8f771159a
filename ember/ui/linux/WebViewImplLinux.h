// The web view on Linux: no page view can be embedded in the window, so
// this stand-in keeps what one would hold (the address, its frame on the
// screen, whether it shows, the script scheme), decides each navigation as
// a page view does (the script scheme first, then the should-start
// callback) and hands http and https pages to the desktop's browser
// (BrowserLauncher). Other addresses, files and HTML text cannot be shown
// here: they fail with a log line. Outcomes reach the callbacks on the
// next frame, as a page view's would; a page handed to the browser once the
// opener has ended, finished when it succeeded and failed otherwise.
#pragma once

#include <functional>
#include <string>

#include "ember/math/Geometry.h"
#include "ember/ui/WebViewImpl.h"

namespace ember::experimental::ui {

class WebViewImplLinux : public WebViewImpl
{
public:
    explicit WebViewImplLinux(WebView* webView) : _webView(webView) {}

    void loadURL(const std::string& url) override;
    void loadFile(const std::string& path) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void stopLoading() override {}
    // Opens the current page again.
    void reload() override;
    // The browser keeps the history.
    bool canGoBack() override { return false; }
    bool canGoForward() override { return false; }
    void goBack() override {}
    void goForward() override {}
    // There is no page to run it in.
    void evaluateJS(const std::string&) override {}
    void setScalesPageToFit(bool scales) override { _scalesPageToFit = scales; }
    void setBounces(bool bounces) override { _bounces = bounces; }
    void setJavascriptInterfaceScheme(const std::string& scheme) override { _jsScheme = scheme; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setVisible(bool visible) override { _shown = visible; }

    // --- the page view's state ------------------------------------------------------
    // The last address asked for.
    const std::string& getURL() const { return _url; }
    bool isShown() const { return _shown; }
    // In window points, origin top left.
    const Rect& getFrame() const { return _frame; }
    const std::string& getJavascriptInterfaceScheme() const { return _jsScheme; }
    bool getScalesPageToFit() const { return _scalesPageToFit; }
    bool getBounces() const { return _bounces; }

    // The program that opens pages (found on PATH); xdg-open by default.
    void setOpener(const std::string& opener) { _opener = opener; }

    // Where the relative addresses of HTML text resolve: an address not
    // starting with "/" (or none) inside `resourceFolder`, blanks written
    // "%20", ending in "/".
    static std::string baseAddress(const std::string& baseURL, const std::string& resourceFolder);

private:
    // The script scheme and the should-start callback decide; false when
    // the navigation must not go ahead.
    bool mayStart(const std::string& url);
    // Tells the web view's callback on the next frame.
    void report(bool finished, const std::string& url);
    // A function that tells the callback on the main thread's next frame,
    // from any thread; to be called exactly once.
    std::function<void(bool finished)> reporter(const std::string& url);

    WebView* _webView;
    std::string _url;
    std::string _jsScheme;
    std::string _opener;
    Rect _frame;
    bool _shown = false;
    bool _scalesPageToFit = false;
    bool _bounces = true;
};

} // namespace ember::experimental::ui
