// Feeds arbitrary bytes to the character-map reader: the property list that
// names the image and the cell size, then the cut of a texture of a fuzzed
// size into cells. Zero or negative cells, huge grids and codes past 16 bits
// must give no cells or a bounded number of them.
#include <cstdint>
#include <cstdio>

#include "ember/2d/text/FontCharMap.h"
#include "ember/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember;

    static FileUtils* files = [] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) return static_cast<FileUtils*>(nullptr);
        return FileUtils::getInstance();
    }();
    if (files == nullptr || size < 4 || size > 1 << 20) return 0;

    // The first four bytes size the texture the cells are cut from.
    const float width = static_cast<float>((data[0] << 8) | data[1]);
    const float height = static_cast<float>((data[2] << 8) | data[3]);
    const ValueMap plist = files->getValueMapFromData(reinterpret_cast<const char*>(data + 4), int(size - 4));
    FontCharMap::Description description;
    if (!FontCharMap::describe(plist, description)) return 0;
    const auto cells = FontCharMap::cellDefinitions(Size(width, height), description.itemWidth,
                                                    description.itemHeight, description.firstChar, 1.0f);
    if (cells.size() > 65536) __builtin_trap();
    for (const auto& cell : cells)
        if (cell.second.U + cell.second.width > width || cell.second.V + cell.second.height > height) __builtin_trap();
    return 0;
}
