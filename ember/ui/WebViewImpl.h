// What a web view asks of its platform: loading and navigation, and the
// native page view's place and visibility.
#pragma once

#include <cstdint>
#include <string>

#include "ember/math/Mat4.h"

namespace ember {

class Renderer;

namespace experimental::ui {

class WebView;

class WebViewImpl
{
public:
    virtual ~WebViewImpl() = default;

    virtual void loadURL(const std::string& url) = 0;
    virtual void loadFile(const std::string& path) = 0;
    // `baseURL` resolves the page's relative addresses: one that does not
    // start with "/" is taken inside the resource folder.
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() = 0;
    virtual bool canGoForward() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void evaluateJS(const std::string& script) = 0;
    virtual void setScalesPageToFit(bool scales) = 0;
    virtual void setBounces(bool bounces) = 0;
    // Navigations to this scheme go to the web view's script callback
    // instead of loading.
    virtual void setJavascriptInterfaceScheme(const std::string& scheme) = 0;

    // Places the native view over the web view's box when the transform
    // changed.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) = 0;
    virtual void setVisible(bool visible) = 0;
};

// This platform's implementation for `webView`, which owns it.
WebViewImpl* createWebViewImpl(WebView* webView);

} // namespace experimental::ui
} // namespace ember
