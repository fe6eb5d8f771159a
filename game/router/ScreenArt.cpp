#include "game/router/ScreenArt.h"

#include <array>
#include <cstddef>

namespace {

std::array<ScreenArtList, kScreenCount>& lists()
{
    static std::array<ScreenArtList, kScreenCount> registered;
    return registered;
}

} // namespace

void registerScreenArt(ScreenId screen, ScreenArtList art)
{
    lists()[static_cast<std::size_t>(screen)] = std::move(art);
}

std::vector<ArtFile> screenArt(ScreenId screen)
{
    const ScreenArtList& list = lists()[static_cast<std::size_t>(screen)];
    return list ? list() : std::vector<ArtFile>{};
}

void clearScreenArt() { lists().fill(ScreenArtList{}); }

void NextScreenArt::load(ScreenId screen)
{
    for (const ArtFile& art : screenArt(screen)) _preloader.add(art.file, art.format);
}
