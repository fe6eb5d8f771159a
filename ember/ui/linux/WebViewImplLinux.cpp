/*
 * Stands in for an embedded page view by passing page addresses to an external opener program and
 * telling the web view's callbacks how that went. A load is remembered, checked against the script
 * scheme and the should-start callback, then handed to the opener, whose exit status becomes the
 * outcome. Outcomes go through the scheduler, so callbacks never run inside the load call itself.
 * Drawing only keeps the frame rectangle current.
 */
#include "ember/ui/linux/WebViewImplLinux.h"

#include "ember/2d/Director.h"
#include "ember/2d/Node.h"
#include "ember/base/Log.h"
#include "ember/base/Scheduler.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/GLView.h"
#include "ember/ui/WebView.h"
#include "ember/ui/WidgetUtils.h"
#include "ember/ui/linux/BrowserLauncher.h"

namespace ember::experimental::ui {

WebViewImpl* createWebViewImpl(WebView* webView)
{
    return new WebViewImplLinux(webView);
}

bool WebViewImplLinux::mayStart(const std::string& url)
{
    const std::size_t colon = url.find(':');
    // The whole text before the first colon must equal the scheme, case included: with scheme
    // "app", "app:run" matches but "apps:run" does not. A match never loads, even with no callback
    // set.
    if (!_jsScheme.empty() && colon != std::string::npos && url.compare(0, colon, _jsScheme) == 0) {
        if (const WebView::Callback& callback = _webView->getOnJSCallback()) callback(_webView, url);
        return false;
    }
    const WebView::ShouldStartLoading& shouldStart = _webView->getOnShouldStartLoading();
    return !shouldStart || shouldStart(_webView, url);
}

std::function<void(bool finished)> WebViewImplLinux::reporter(const std::string& url)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Nothing has been retained yet, so this empty reporter has nothing to give back.
    if (!scheduler) return [](bool) {};
    // The web view may be gone by the time of the report, and the director
    // may have dropped its scheduler, but for these references. They are
    // taken here, on the main thread, and given back there.
    _webView->retain();
    scheduler->retain();
    WebView* webView = _webView;
    return [webView, scheduler, url](bool finished) {
        scheduler->performFunctionInMainThread([webView, scheduler, url, finished] {
            // The callback is looked up when the report runs, so one replaced during the load is
            // the one told.
            const WebView::Callback& callback
                = finished ? webView->getOnDidFinishLoading() : webView->getOnDidFailLoading();
            if (callback) callback(webView, url);
            webView->release();
            scheduler->release();
        });
    };
}

void WebViewImplLinux::report(bool finished, const std::string& url)
{
    reporter(url)(finished);
}

void WebViewImplLinux::loadURL(const std::string& url)
{
    // Stored before the check, so a refused address is still what reload() tries again, asking the
    // callbacks anew.
    _url = url;
    if (!mayStart(url)) return;
    // The page has loaded once the opener has handed it to the browser: an
    // opener that fails (no browser, no desktop) fails the page.
    std::function<void(bool)> tell = reporter(url);
    auto onExit = [tell](int exitStatus) { tell(exitStatus == 0); };
    const std::string opener = _opener.empty() ? ember::ui::browser::kOpener : _opener;
    if (!ember::ui::browser::openInBrowser(url, opener, onExit)) tell(false);
}

void WebViewImplLinux::reload()
{
    if (!_url.empty()) loadURL(_url);
}

void WebViewImplLinux::loadFile(const std::string& path)
{
    log("WebView: files do not open in the browser; \"%s\" is not shown", path.c_str());
    // Neither _url nor the navigation check is touched here, so reload() still opens the last
    // address given to loadURL().
    report(false, "file://" + path);
}

void WebViewImplLinux::loadHTMLString(const std::string&, const std::string& baseURL)
{
    const std::string base = baseAddress(baseURL, FileUtils::getInstance()->getDefaultResourceRootPath());
    log("WebView: HTML text cannot be shown on this platform; nothing is shown");
    report(false, base);
}

std::string WebViewImplLinux::baseAddress(const std::string& baseURL, const std::string& resourceFolder)
{
    std::string address = baseURL;
    if (address.empty() || address.front() != '/') {
        // With folder "/res/", "my pages" becomes "/res/my%20pages/" and an empty address becomes
        // "/res/".
        std::string folder = resourceFolder;
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        address = folder + "/" + address;
    }
    std::string written;
    for (char c : address) {
        if (c == ' ')
            written += "%20";
        else
            written += c;
    }
    if (written.empty() || written.back() != '/') written += '/';
    return written;
}

void WebViewImplLinux::draw(Renderer*, const Mat4&, uint32_t flags)
{
    // An unchanged transform keeps the last frame.
    if ((flags & FLAGS_TRANSFORM_DIRTY) == 0) return;
    const GLView* view = Director::getInstance()->getOpenGLView();
    // Dividing turns pixels into window points: at scale 2, x 200 becomes 100.
    const float scale = view ? view->getContentScaleFactor() : 1.0f;
    const Rect box = ember::ui::WidgetUtils::convertBoundingBoxToScreen(_webView);
    _frame
        = Rect(box.origin.x / scale, box.origin.y / scale, box.size.width / scale, box.size.height / scale);
}

} // namespace ember::experimental::ui
