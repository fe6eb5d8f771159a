#include "Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FrameMesh.h"
#include "Plist.h"

namespace artgen {

namespace {

constexpr int kPadding = 2;

std::string pairText(double a, double b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{%g,%g}", a, b);
    return buffer;
}

// Whole offsets: the trimmed size keeps the parity of the full size.
void evenOut(int* start, int* size, int full)
{
    if ((full - *size) % 2 == 0) return;
    if (*start + *size < full) ++*size;
    else if (*start > 0) { --*start; ++*size; }
}

// Pages loaded at four bits a channel are dithered to those levels here
// (an ordered 4x4 pattern), so soft edges and glows do not band when the
// loader drops the low bits.
void ditherToFourBits(Canvas& page)
{
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    cairo_surface_flush(page.surface());
    unsigned char* data = cairo_image_surface_get_data(page.surface());
    const int stride = cairo_image_surface_get_stride(page.surface());
    auto level = [](double value, double threshold) {
        return std::clamp(std::floor(value / 17.0 + threshold), 0.0, 15.0) * 17.0;
    };
    for (int y = 0; y < page.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < page.width(); ++x) {
            const uint32_t p = row[x];
            const double a = p >> 24;
            if (a == 0) continue;
            const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            const double qa = level(a, threshold);
            if (qa == 0) {
                row[x] = 0;
                continue;
            }
            uint32_t out = uint32_t(qa) << 24;
            for (int shift : {16, 8, 0}) {
                const double straight = std::min(255.0, ((p >> shift) & 0xff) * 255.0 / a);
                out |= uint32_t(std::lround(level(straight, threshold) * qa / 255.0)) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(page.surface());
}

std::string numbersText(const std::vector<double>& numbers)
{
    std::string text;
    char buffer[32];
    for (double number : numbers) {
        std::snprintf(buffer, sizeof buffer, "%.9g", number);
        if (!text.empty()) text += ' ';
        text += buffer;
    }
    return text;
}

// One frame of a grid (format 3): `inPage` where its trimmed picture lies
// in the page, `trim` where that lies in the untrimmed cell of fullW x
// fullH. It draws a mesh of the page's visible pixels where that is cheaper
// than its rectangle, drawn at about `scale` times its size.
PlistDict frameEntry(const Canvas& page, const TrimBox& inPage, const TrimBox& trim, int fullW, int fullH,
                     double scale)
{
    const double offsetX = trim.x + trim.w / 2.0 - fullW / 2.0;
    const double offsetY = fullH / 2.0 - (trim.y + trim.h / 2.0);
    char rect[96];
    std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", inPage.x, inPage.y, inPage.w, inPage.h);
    PlistDict entry{{"spriteOffset", pairText(offsetX, offsetY)},
                    {"spriteSize", pairText(inPage.w, inPage.h)},
                    {"spriteSourceSize", pairText(fullW, fullH)},
                    {"textureRect", rect},
                    {"textureRotated", false}};
    const FrameMesh mesh = tightMesh(page, inPage, scale);
    if (mesh.empty()) return entry;
    // The same points in the untrimmed picture and in the page.
    std::vector<double> picture(mesh.points.size());
    for (size_t i = 0; i < mesh.points.size(); i += 2) {
        picture[i] = mesh.points[i] - inPage.x + trim.x;
        picture[i + 1] = mesh.points[i + 1] - inPage.y + trim.y;
    }
    std::string triangles;
    for (int index : mesh.triangles) triangles += (triangles.empty() ? "" : " ") + std::to_string(index);
    entry.emplace_back("triangles", triangles);
    entry.emplace_back("vertices", numbersText(picture));
    entry.emplace_back("verticesUV", numbersText(mesh.points));
    return entry;
}

} // namespace

void Sheet::add(std::string name, Canvas picture, bool trim)
{
    add(std::vector<std::string>{std::move(name)}, std::move(picture), trim);
}

void Sheet::add(std::vector<std::string> names, Canvas picture, bool trim)
{
    frames.push_back({std::move(names), std::move(picture), trim});
}

void Sheet::addStretched(std::string name, const Canvas& strip, const Canvas& band, double bandTop, double stretchY)
{
    Canvas both(std::max(strip.width(), band.width()), strip.height() + kBandGap + band.height());
    both.paste(strip, 0, 0);
    both.paste(band, 0, strip.height() + kBandGap);
    SheetFrame frame{{std::move(name)}, std::move(both), false};
    frame.bodyHeight = strip.height();
    frame.stretchY = stretchY;
    frame.bandTop = bandTop;
    frames.push_back(std::move(frame));
}

TrimBox trimBox(const Canvas& picture)
{
    return trimBox(picture, {0, 0, picture.width(), picture.height()});
}

TrimBox trimBox(const Canvas& picture, const TrimBox& area, int margin)
{
    cairo_surface_flush(picture.surface());
    const unsigned char* data = cairo_image_surface_get_data(picture.surface());
    const int stride = cairo_image_surface_get_stride(picture.surface());
    int x0 = area.w, y0 = area.h, x1 = -1, y1 = -1;
    for (int y = 0; y < area.h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (area.y + y) * stride) + area.x;
        for (int x = 0; x < area.w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {area.w / 2 - 1, area.h / 2 - 1, 2, 2};
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(area.w - 1, x1 + margin);
    y1 = std::min(area.h - 1, y1 + margin);
    TrimBox box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    evenOut(&box.x, &box.w, area.w);
    evenOut(&box.y, &box.h, area.h);
    return box;
}

std::string gridFrameList(const std::string& pagePath, const Canvas& page, int cell, int perRow, int frames,
                          double scale)
{
    const size_t slash = pagePath.rfind('/');
    const std::string pageName = slash == std::string::npos ? pagePath : pagePath.substr(slash + 1);
    const std::string stem = pagePath.substr(0, pagePath.size() - (pagePath.ends_with(".png") ? 4 : 0));
    PlistDict list;
    for (int i = 0; i < frames; ++i) {
        const int cellX = (i % perRow) * cell, cellY = (i / perRow) * cell;
        // A texel of margin keeps what filtering reads at the trimmed edge.
        const TrimBox box = trimBox(page, {cellX, cellY, cell, cell}, 1);
        char name[160];
        std::snprintf(name, sizeof name, "%s_%02d.png", stem.c_str(), i);
        list.emplace_back(name, frameEntry(page, {cellX + box.x, cellY + box.y, box.w, box.h}, box, cell, cell, scale));
    }
    PlistDict metadata{{"format", 3},
                       {"size", pairText(page.width(), page.height())},
                       {"textureFileName", pageName}};
    return plistText({{"frames", list}, {"metadata", metadata}});
}

namespace {

struct Placed
{
    const SheetFrame* frame;
    TrimBox box;
    int x = 0, y = 0;
    size_t page = 0;
};

struct PageSize
{
    int w = 0, h = 0;
};

int roundUpToFour(int n)
{
    return (n + 3) / 4 * 4;
}

// Shelves `width` wide, tallest frames first (as `placed` is sorted): a
// shelf that would pass `maxHeight` (0: none) starts a new page. Each
// page's size is what its frames reach.
std::vector<PageSize> packShelves(std::vector<Placed>& placed, int width, int maxHeight)
{
    std::vector<PageSize> pages(1);
    int x = 0, y = 0, shelf = 0;
    for (Placed& p : placed) {
        const int w = p.box.w + kPadding, h = p.box.h + kPadding;
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        // Frames on a shelf are no taller than its first: only a new shelf
        // can pass the page's height.
        if (maxHeight > 0 && x == 0 && y > 0 && y + h > maxHeight) {
            pages.emplace_back();
            y = 0;
        }
        p.x = x;
        p.y = y;
        p.page = pages.size() - 1;
        x += w;
        shelf = std::max(shelf, h);
        pages.back().w = std::max(pages.back().w, x);
        pages.back().h = std::max(pages.back().h, y + shelf);
    }
    return pages;
}

// A frame's entry where no frame of its sheet carries a mesh.
PlistDict plainEntry(const Placed& p)
{
    const double fullW = p.frame->picture.width(), fullH = p.frame->picture.height();
    const double offsetX = p.box.x + p.box.w / 2.0 - fullW / 2;
    const double offsetY = fullH / 2 - (p.box.y + p.box.h / 2.0);
    char rect[96];
    std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", p.x, p.y, p.box.w, p.box.h);
    return {{"frame", rect},
            {"offset", pairText(offsetX, offsetY)},
            {"rotated", false},
            {"sourceSize", pairText(fullW, fullH)}};
}

// A frame's entry in a sheet that carries meshes: the same rectangle in the
// keys of that format; a stretched strip as its strip, drawn by a mesh of
// two quads: the strip, and its band of words squeezed to a stretchY'th of
// its height at its place, so that the game's stretch gives it back.
PlistDict meshedEntry(const Placed& p)
{
    const SheetFrame& frame = *p.frame;
    const int fullW = frame.picture.width();
    const int fullH = frame.bodyHeight > 0 ? frame.bodyHeight : frame.picture.height();
    const TrimBox box = frame.bodyHeight > 0 ? TrimBox{0, 0, fullW, fullH} : p.box;
    char rect[96];
    std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", p.x, p.y, box.w, box.h);
    PlistDict entry{{"spriteOffset", pairText(box.x + box.w / 2.0 - fullW / 2.0, fullH / 2.0 - (box.y + box.h / 2.0))},
                    {"spriteSize", pairText(box.w, box.h)},
                    {"spriteSourceSize", pairText(fullW, fullH)},
                    {"textureRect", rect},
                    {"textureRotated", false}};
    if (frame.bodyHeight <= 0) return entry;
    const double w = fullW;
    const double bandHeight = frame.picture.height() - frame.bodyHeight - kBandGap;
    const double top = frame.bandTop / frame.stretchY;
    const double bottom = (frame.bandTop + bandHeight) / frame.stretchY;
    const double x = p.x, y = p.y, bandY = p.y + frame.bodyHeight + kBandGap;
    const std::vector<double> picture{0, 0, w, 0, w, double(fullH), 0, double(fullH), 0, top, w, top, w, bottom, 0, bottom};
    const std::vector<double> page{x,     y,     x + w, y,     x + w, y + fullH,          x,     y + fullH,
                                   x,     bandY, x + w, bandY, x + w, bandY + bandHeight, x, bandY + bandHeight};
    entry.emplace_back("triangles", "0 1 2 0 2 3 4 5 6 4 6 7");
    entry.emplace_back("vertices", numbersText(picture));
    entry.emplace_back("verticesUV", numbersText(page));
    return entry;
}

} // namespace

bool writeSheet(const Sheet& sheet, const std::string& outDir, std::string* error)
{
    std::vector<Placed> placed;
    double area = 0;
    int widest = 0;
    const bool capped = sheet.maxPageWidth > 0 && sheet.maxPageHeight > 0;
    for (const SheetFrame& frame : sheet.frames) {
        TrimBox box = frame.trim ? trimBox(frame.picture)
                                 : TrimBox{0, 0, frame.picture.width(), frame.picture.height()};
        if (capped && (box.w + kPadding > sheet.maxPageWidth || box.h + kPadding > sheet.maxPageHeight)) {
            *error = sheet.path + ": " + frame.names.front() + " does not fit a page of " +
                     std::to_string(sheet.maxPageWidth) + "x" + std::to_string(sheet.maxPageHeight);
            return false;
        }
        placed.push_back({&frame, box});
        area += double(box.w + kPadding) * (box.h + kPadding);
        widest = std::max(widest, box.w + kPadding);
    }
    // Tallest first on shelves; the page is about square.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.box.h != b.box.h ? a.box.h > b.box.h : a.box.w > b.box.w;
    });
    int pageWidth = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area * 1.08))));
    pageWidth = std::min(kMaxPageSize, roundUpToFour(pageWidth));
    std::vector<PageSize> pages = packShelves(placed, pageWidth, 0);
    pages.front() = {pageWidth, std::max(4, roundUpToFour(pages.front().h))};
    if (capped && (pages.front().w > sheet.maxPageWidth || pages.front().h > sheet.maxPageHeight)) {
        // Over the cap: shelves as wide as a page may be, as many pages as
        // they need, each trimmed to its frames.
        pages = packShelves(placed, sheet.maxPageWidth, sheet.maxPageHeight);
        for (PageSize& page : pages)
            page = {std::min(sheet.maxPageWidth, std::max(4, roundUpToFour(page.w))),
                    std::min(sheet.maxPageHeight, std::max(4, roundUpToFour(page.h)))};
    }
    if (pages.front().h > kMaxPageSize) {
        *error = sheet.path + ": frames need a page taller than " + std::to_string(kMaxPageSize);
        return false;
    }

    const size_t slash = sheet.path.rfind('/');
    const std::string stem = slash == std::string::npos ? sheet.path : sheet.path.substr(slash + 1);
    const std::string base = outDir + "/" + sheet.path;
    auto pageName = [&](size_t page) {
        return pages.size() == 1 ? stem + ".png" : stem + "-" + std::to_string(page + 1) + ".png";
    };
    const bool meshed = std::any_of(sheet.frames.begin(), sheet.frames.end(),
                                    [](const SheetFrame& frame) { return frame.bodyHeight > 0; });
    PlistDict frames;
    for (size_t index = 0; index < pages.size(); ++index) {
        Canvas page(pages[index].w, pages[index].h);
        cairo_t* cr = page.cr();
        for (const Placed& p : placed) {
            if (p.page != index) continue;
            // A pixel around the frame as its picture continues there (its own
            // edge repeated where the picture ends), so that filtering at the
            // frame's edge reads what it would read from a page of its own.
            cairo_save(cr);
            cairo_rectangle(cr, p.x - 1, p.y - 1, p.box.w + 2, p.box.h + 2);
            cairo_clip(cr);
            cairo_set_source_surface(cr, p.frame->picture.surface(), p.x - p.box.x, p.y - p.box.y);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_restore(cr);
            PlistDict entry = meshed ? meshedEntry(p) : plainEntry(p);
            if (pages.size() > 1) entry.emplace_back("textureFileName", pageName(index));
            for (const std::string& name : p.frame->names) frames.emplace_back(name, entry);
        }
        if (sheet.pixelFormat == "RGBA4444") ditherToFourBits(page);
        // Beside the sheet (npos + 1 is 0: no folder).
        const std::string file = outDir + "/" + sheet.path.substr(0, slash + 1) + pageName(index);
        if (!page.writePng(file)) {
            *error = "cannot write " + file;
            return false;
        }
    }
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The first page stands as the sheet's page for readers of one page.
    PlistDict metadata{{"format", meshed ? 3 : 2}};
    if (!sheet.pixelFormat.empty()) metadata.emplace_back("pixelFormat", sheet.pixelFormat);
    metadata.emplace_back("size", pairText(pages.front().w, pages.front().h));
    metadata.emplace_back("textureFileName", pageName(0));

    if (!writeTextFile(base + ".plist", plistText({{"frames", frames}, {"metadata", metadata}}))) {
        *error = "cannot write " + base + ".plist";
        return false;
    }
    return true;
}

} // namespace artgen
