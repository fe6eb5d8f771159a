/*
 * The widget passes page loading and navigation straight to a platform implementation that it
 * creates and owns. What it adds is visibility: the page view may show only while the widget is
 * both visible and in a running scene, so setVisible, onEnter and onExit each check or enforce
 * their half of that rule. Drawing runs the base widget first, then lets the implementation follow
 * the transform.
 */
#include "ember/ui/WebView.h"

#include <new>

#include "ember/ui/WebViewImpl.h"

namespace ember::experimental::ui {

WebView* WebView::create()
{
    auto* webView = new (std::nothrow) WebView();
    if (webView && webView->init()) {
        webView->autorelease();
        return webView;
    }
    delete webView;
    return nullptr;
}

// The implementation receives the widget before init has run. The callback members are declared
// ahead of _impl, so they already exist by then, and they still exist when the destructor deletes
// it.
WebView::WebView() : _impl(createWebViewImpl(this))
{}

WebView::~WebView()
{
    delete _impl;
}

void WebView::loadURL(const std::string& url)
{
    _impl->loadURL(url);
}

void WebView::loadFile(const std::string& path)
{
    _impl->loadFile(path);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    _impl->loadHTMLString(html, baseURL);
}

void WebView::stopLoading()
{
    _impl->stopLoading();
}

void WebView::reload()
{
    _impl->reload();
}

bool WebView::canGoBack()
{
    return _impl->canGoBack();
}

bool WebView::canGoForward()
{
    return _impl->canGoForward();
}

void WebView::goBack()
{
    _impl->goBack();
}

void WebView::goForward()
{
    _impl->goForward();
}

void WebView::evaluateJS(const std::string& script)
{
    _impl->evaluateJS(script);
}

void WebView::setScalesPageToFit(bool scales)
{
    _impl->setScalesPageToFit(scales);
}

void WebView::setBounces(bool bounces)
{
    _impl->setBounces(bounces);
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _impl->setJavascriptInterfaceScheme(scheme);
}

void WebView::setVisible(bool visible)
{
    Widget::setVisible(visible);
    // Showing outside a running scene only records the flag in the base class; onEnter passes it
    // on later.
    if (!visible || isRunning()) _impl->setVisible(visible);
}

void WebView::onEnter()
{
    Widget::onEnter();
    if (isVisible()) _impl->setVisible(true);
}

void WebView::onExit()
{
    Widget::onExit();
    _impl->setVisible(false);
}

void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    _impl->draw(renderer, transform, flags);
}

ember::ui::Widget* WebView::createCloneInstance()
{
    return WebView::create();
}

void WebView::copySpecialProperties(ember::ui::Widget* model)
{
    auto* other = dynamic_cast<WebView*>(model);
    // A model of another type, or null, leaves the callbacks as they are.
    if (!other) return;
    _onShouldStartLoading = other->_onShouldStartLoading;
    _onDidFinishLoading = other->_onDidFinishLoading;
    _onDidFailLoading = other->_onDidFailLoading;
    _onJSCallback = other->_onJSCallback;
}

} // namespace ember::experimental::ui
