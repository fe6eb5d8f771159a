// The stand-in settings panel of the world map: open and closed, without
// the panel's pictures and switches.
#include <new>

#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/world/WorldOptionPanel.h"

namespace {

class WorldOptionPanelStandIn final : public WorldOptionPanel
{
public:
    void showOption(bool show, bool) override
    {
        if (_shown && !show) GameData::getInstance()->saveVolume();
        _shown = show;
    }
    bool isShown() const override { return _shown; }
    void toggleOption() override
    {
        playClickSound();
        showOption(!_shown, false);
    }

private:
    bool _shown = false;
};

} // namespace

WorldOptionPanel* WorldOptionPanel::create()
{
    auto* panel = new (std::nothrow) WorldOptionPanelStandIn();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}
