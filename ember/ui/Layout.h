// The widget that holds other widgets: it arranges its children by its
// layout type (absolute, vertical, horizontal, relative), clips them to its
// rectangle by the stencil buffer or by the scissor box, draws an optional
// background (a solid colour, a gradient, an image, or an image stretched as
// nine slices) and hands the focus among its children by direction. The
// scroll views are layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ember/renderer/CustomCommand.h"
#include "ember/renderer/GroupCommand.h"
#include "ember/ui/LayoutProtocol.h"
#include "ember/ui/Widget.h"

namespace ember {

class DrawNode;
class LayerColor;
class LayerGradient;
class ScissorStateManager;
class StencilStateManager;

namespace ui {

class Scale9Sprite;

class Layout : public Widget, public LayoutProtocol
{
public:
    enum class Type : int32_t
    {
        // Children keep their own positions.
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };

    enum class ClippingType : int32_t
    {
        STENCIL = 0,
        SCISSOR = 1,
    };

    enum class BackGroundColorType : int32_t
    {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    // Where a background image comes from.
    enum class TextureResType : int32_t
    {
        LOCAL = 0,
        PLIST = 1,
    };

    // Of size zero, anchored at its origin.
    static Layout* create();

    ~Layout() override;

    bool init() override;
    std::string getDescription() const override;

    // --- children and arrangement ---------------------------------------------
    // A widget child first gets the layout parameter the layout type reads
    // (unless it has one of that kind).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Arranges the children at the next visit.
    virtual void requestDoLayout() { _doLayoutDirty = true; }
    // Arranges the children now.
    virtual void forceDoLayout();

    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutElements() const override { return _children; }
    // Arranges the children when something changed since the last time.
    void doLayout() override;

    // --- clipping -----------------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Switching the type while clipping rebuilds the clipping.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The clipped rectangle in world coordinates: this layout's own, cut to
    // the one of the nearest clipping layout above it.
    const Rect& getClippingRect();
    // While clipping, a touch outside the rectangle reaches no child: what
    // the clip hides cannot be tapped.
    bool letsTouchReachChildren(const Vec2& point, const Camera* camera) const override;

    // --- background ---------------------------------------------------------------
    // An empty name is ignored.
    void setBackGroundImage(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    const std::string& getBackGroundImageFileName() const { return _backGroundImageFileName; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    // Null until an image is set.
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }
    void removeBackGroundImage();

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour.
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _color; }
    // The gradient's two colours.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // --- focus -----------------------------------------------------------------------
    // Focus moving past the last child wraps to the first.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // Focus given to the layout goes on to one of its children.
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // Picks the child index that gets focus handed into the layout.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // --- node overrides ----------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the parameter kind the layout type reads.
    void supplyTheLayoutParameterLackToChild(Widget* child);

    // --- clipping (LayoutClipping.cpp) ---
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Redraws the stencil shape for the content size.
    void setStencilClippingSize();

    // --- background (LayoutBackground.cpp) ---
    void addBackGroundImage();
    // Centres the image and sizes it by the nine-slice flag.
    void fitBackGroundImage();

    // --- focus (LayoutFocus.cpp) ---
    Widget* searchNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex();
    Widget* getChildWidgetByIndex(std::ptrdiff_t index) const;
    Widget* findFirstNonLayoutWidget();
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    // Steps from `current` to the neighbouring focusable child (`step` -1 or
    // +1), wrapping when the layout loops, else leaving the layout.
    Widget* getNeighbourFocusedWidget(FocusDirection direction, Widget* current, int step);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    // The two searches in one: the nearest or the farthest.
    int findChildWidgetIndexByDistance(Widget* baseWidget, bool nearest);
    float calculateDistance(Widget* baseWidget, bool nearest);
    bool checkFocusEnabledChild() const;

    // Background.
    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _color = Color3B::WHITE;
    Color3B _startColor = Color3B::WHITE;
    Color3B _endColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _colorOpacity = 255;

    // Clipping.
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    std::unique_ptr<ScissorStateManager> _scissorStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;

    // Focus.
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

} // namespace ui
} // namespace ember
