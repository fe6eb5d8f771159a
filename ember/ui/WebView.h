// A web page shown at the widget's place on the screen. The widget draws
// nothing itself: its platform implementation keeps a native page view at
// the widget's box, shown while the widget is visible in a running scene.
// Four callbacks report on navigations: whether one may start, a page that
// finished or failed, and navigations to the script-interface scheme.
//
// On Linux there is no page view to embed: a stand-in keeps the same state
// and opens http and https pages in the desktop's browser (WebViewImplLinux).
#pragma once

#include <functional>
#include <string>

#include "ember/ui/Widget.h"

namespace ember::experimental::ui {

class WebViewImpl;

class WebView : public ember::ui::Widget
{
public:
    // Answers whether the navigation to the address may go ahead.
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using Callback = std::function<void(WebView* sender, const std::string& url)>;

    static WebView* create();
    ~WebView() override;

    // --- pages ------------------------------------------------------------------
    void loadURL(const std::string& url);
    void loadFile(const std::string& path);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void stopLoading();
    void reload();
    bool canGoBack();
    bool canGoForward();
    void goBack();
    void goForward();
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool scales);
    void setBounces(bool bounces);
    void setJavascriptInterfaceScheme(const std::string& scheme);

    // --- callbacks: empty by default; without a should-start callback every
    // navigation may start ------------------------------------------------------------
    void setOnShouldStartLoading(const ShouldStartLoading& callback) { _onShouldStartLoading = callback; }
    void setOnDidFinishLoading(const Callback& callback) { _onDidFinishLoading = callback; }
    void setOnDidFailLoading(const Callback& callback) { _onDidFailLoading = callback; }
    void setOnJSCallback(const Callback& callback) { _onJSCallback = callback; }
    const ShouldStartLoading& getOnShouldStartLoading() const { return _onShouldStartLoading; }
    const Callback& getOnDidFinishLoading() const { return _onDidFinishLoading; }
    const Callback& getOnDidFailLoading() const { return _onDidFailLoading; }
    const Callback& getOnJSCallback() const { return _onJSCallback; }

    WebViewImpl* getImpl() const { return _impl; }

    // --- node overrides ---------------------------------------------------------------
    // Hiding always reaches the page view; showing only in a running scene.
    void setVisible(bool visible) override;
    // The page view shows on entering when the widget is visible, and
    // always hides on leaving.
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using ember::ui::Widget::draw;

protected:
    WebView();

    ember::ui::Widget* createCloneInstance() override;
    // The callbacks of another web view; each keeps its own page view.
    void copySpecialProperties(ember::ui::Widget* model) override;

private:
    ShouldStartLoading _onShouldStartLoading;
    Callback _onDidFinishLoading;
    Callback _onDidFailLoading;
    Callback _onJSCallback;
    WebViewImpl* _impl = nullptr;
};

} // namespace ember::experimental::ui
