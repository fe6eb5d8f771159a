// A list view whose items are pages of the view's own size, in a row (or a
// column), snapped so that one page fills the view; a quick flick turns to
// the neighbouring page. An optional indicator shows a dot per page.
#pragma once

#include <cstddef>
#include <string>

#include "ember/ui/ListView.h"

namespace ember::ui {

class PageViewIndicator;

class PageView : public ListView
{
public:
    static PageView* create();

    bool init() override;
    std::string getDescription() const override;

    // --- pages -----------------------------------------------------------------
    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, std::ptrdiff_t index) { insertCustomItem(page, index); }
    void removePage(Widget* page) { removeChild(page, true); }
    void removePageAtIndex(std::ptrdiff_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }

    // The page nearest the view's centre (or the one a flick turns to); -1
    // without pages.
    std::ptrdiff_t getCurrentPageIndex() const { return _currentPageIndex; }
    // Shows the page at once.
    void setCurrentPageIndex(std::ptrdiff_t index);
    // Glides to the page, in the list's scroll duration or in `timeInSec`.
    void scrollToPage(std::ptrdiff_t index) { scrollToPage(index, _scrollTime); }
    void scrollToPage(std::ptrdiff_t index, float timeInSec);

    // --- indicator ---------------------------------------------------------------
    void setIndicatorEnabled(bool enabled);
    bool isIndicatorEnabled() const { return _indicator != nullptr; }
    PageViewIndicator* getIndicator() const { return _indicator; }
    // The indicator's place as fractions of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& anchor);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }

    void setDirection(Direction direction) override;
    void doLayout() override;
    // The page view lays out its pages, then each page's components.
    void refreshChildLayoutComponents() override;

    // A release slower than this snaps to the nearest page instead of
    // turning one (points per second).
    static constexpr float kFlickSpeed = 500.0f;

protected:
    PageView() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void moveInnerContainer(const Vec2& delta, bool canStartBounceBack) override;
    void handlePressLogic(Touch* touch) override;
    void handleReleaseLogic(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }
    void onItemListChanged() override;
    void remedyLayoutParameter(Widget* page) override;

    void refreshIndicatorPosition();
    std::ptrdiff_t centerPageIndex() const { return getIndex(getCenterItemInCurrentView()); }

    PageViewIndicator* _indicator = nullptr;
    Vec2 _indicatorPositionAsAnchorPoint {0.5f, 0.1f};
    std::ptrdiff_t _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;
    bool _isTouchBegin = false;
};

} // namespace ember::ui
