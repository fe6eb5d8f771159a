/*
 * Lays generated frames out on labelled PNG pages over a checkerboard. sheet() groups frames by
 * the number that ends their first name, packs them into rows, cuts the rows into pages and writes
 * each page at once. On the way it copies chosen unit frames into _front and _back, guarded by
 * _lock, and finish() later turns those into two line-up pages. finish() reads both lists without
 * taking the lock, so call it after every sheet() call has returned.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace artgen {

namespace {

constexpr int kCell = 136, kPicture = 128, kLabelWidth = 230, kPerRow = 16, kMaxPageHeight = 3600;

// "unit_x_idl_09.png" -> ("unit_x_idl", 9); names without a number -> ("", -1).
std::pair<std::string, int> animationOf(const std::string& name)
{
    // With no dot in the name, rfind gives npos and the whole name becomes the stem.
    std::string stem = name.substr(0, name.rfind('.'));
    size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    // Rejects a stem with no trailing digits, one made only of digits, and one whose digits follow
    // something other than a letter or underscore, such as "a-12".
    if (digits == stem.size() || digits == 0 || (stem[digits - 1] != '_' && !std::isalpha(stem[digits - 1])))
        return {"", -1};
    // One underscore before the number is dropped but a letter is kept: "walk_12" and "walk12"
    // both give ("walk", 12). atoi reads decimal, so "09" is 9.
    const std::string prefix = stem.substr(0, stem[digits - 1] == '_' ? digits - 1 : digits);
    return {prefix, std::atoi(stem.c_str() + digits)};
}

void checker(cairo_t* cr, int w, int h)
{
    cairo_set_source_rgb(cr, 0.86, 0.86, 0.88);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
    // Odd rows start 16 pixels in, which makes the squares alternate. They all go into one path,
    // filled once after the loops.
    for (int y = 0; y < h; y += 16)
        for (int x = (y / 16 % 2) * 16; x < w; x += 32) cairo_rectangle(cr, x, y, 16, 16);
    cairo_fill(cr);
}

void placePicture(cairo_t* cr, const Canvas& picture, double x, double y)
{
    // Shrinks to fit 128 pixels but never enlarges more than twice: 32x32 is drawn at 64x64,
    // 256x128 at 128x64.
    const double scale = std::min({2.0, double(kPicture) / picture.width(), double(kPicture) / picture.height()});
    cairo_save(cr);
    // Centres across the full cell width but only within the upper kPicture pixels, as the caption
    // goes just below the cell.
    cairo_translate(cr, x + (kCell - picture.width() * scale) / 2, y + (kPicture - picture.height() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Cells pair a caption with a pointer into the sheet's own frames, so a Row must not outlive the
// Sheet it was built from.
struct Row
{
    std::string label;
    std::vector<std::pair<std::string, const Canvas*>> cells;
};

} // namespace

namespace {

// Canvas has no copy constructor, so the picture is pasted onto a new canvas of the same size. The
// result is independent of the sheet it came from.
Canvas copyOf(const Canvas& picture)
{
    Canvas copy(picture.width(), picture.height());
    copy.paste(picture, 0, 0);
    return copy;
}

bool writeLineup(const std::string& path, const std::string& title,
                 std::vector<std::pair<std::string, Canvas>>& pictures)
{
    // Sorting by name keeps the layout independent of the order in which sheets arrived.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    constexpr int perRow = 10, rowHeight = kCell + 20;
    // Rounds up, so 23 pictures take (23 + 9) / 10 = 3 rows.
    const int rows = int((pictures.size() + perRow - 1) / perRow);
    Canvas canvas(perRow * kCell, 40 + rows * rowHeight);
    cairo_t* cr = canvas.cr();
    checker(cr, canvas.width(), canvas.height());
    TextStyle style;
    style.size = 22;
    style.colour = Rgb{0.1, 0.1, 0.15};
    drawTextCentred(cr, title, canvas.width() / 2.0, 20, style);
    style.size = 12;
    style.bold = false;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const double x = double(i % perRow) * kCell, y = 40 + double(i / perRow) * rowHeight;
        placePicture(cr, pictures[i].second, x, y);
        TextStyle fitted = style;
        // Fitted from the shared style each time, so one long name does not shrink the captions
        // after it.
        fitted.size = fittingSize(cr, pictures[i].first, kCell - 4, style);
        drawTextCentred(cr, pictures[i].first, x + kCell / 2.0, y + kCell + 6, fitted);
    }
    return canvas.writePng(path);
}

} // namespace

bool ContactSink::finish()
{
    // Without front frames no line-up is written and the call still succeeds. Otherwise the back
    // page is tried only after the front page was written.
    if (_front.empty()) return true;
    return writeLineup(_dir + "/lineup_front.png", "units looking down the board (idle, first frame)", _front) &&
           writeLineup(_dir + "/lineup_back.png", "units looking up the board (idle, first frame)", _back);
}

bool ContactSink::sheet(const Sheet& sheet)
{
    if (sheet.path.rfind("unit/", 0) == 0 && sheet.path.find("simpleAni") == std::string::npos) {
        for (const SheetFrame& frame : sheet.frames) {
            const std::string& name = frame.names.front();
            const bool front = name.find("_idl_09.png") != std::string::npos;
            const bool back = name.find("_idl_25.png") != std::string::npos;
            if (!front && !back) continue;
            // Cuts 5 leading characters and the 11 of "_idl_09.png" or "_idl_25.png":
            // "unit_x_idl_09.png" becomes "x".
            const std::string key = name.substr(5, name.size() - 5 - 11);
            // The lists are shared by all calls on this sink, so each append holds the lock. The
            // picture is copied because it has to last until finish().
            const std::lock_guard<std::mutex> guard(_lock);
            (front ? _front : _back).emplace_back(key, copyOf(frame.picture));
        }
    }
    // Animations: one row per prefix, in frame order (long ones wrap).
    std::map<std::string, std::vector<std::pair<int, const SheetFrame*>>> animations;
    std::vector<const SheetFrame*> singles;
    for (const SheetFrame& frame : sheet.frames) {
        const auto [prefix, number] = animationOf(frame.names.front());
        if (number < 0) singles.push_back(&frame);
        else animations[prefix].emplace_back(number, &frame);
    }
    std::vector<Row> rows;
    for (auto& [prefix, frames] : animations) {
        // Only the order of the numbers counts; a gap in the numbering leaves no empty cell.
        std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // 40 frames make rows of 16, 16 and 8, and only the first carries the prefix as its label.
        for (size_t start = 0; start < frames.size(); start += kPerRow) {
            Row row{start ? "" : prefix, {}};
            for (size_t i = start; i < std::min(frames.size(), start + kPerRow); ++i)
                row.cells.emplace_back(std::to_string(frames[i].first), &frames[i].second->picture);
            rows.push_back(std::move(row));
        }
    }
    for (size_t start = 0; start < singles.size(); start += kPerRow) {
        Row row{start ? "" : "pictures", {}};
        for (size_t i = start; i < std::min(singles.size(), start + kPerRow); ++i)
            row.cells.emplace_back(singles[i]->names.front(), &singles[i]->picture);
        rows.push_back(std::move(row));
    }

    std::string base = sheet.path;
    // Slashes become underscores so that every page lands directly in _dir, with no subfolders
    // needed.
    std::replace(base.begin(), base.end(), '/', '_');
    const int rowHeight = kCell + 18, title = 40;
    // A row takes 136 + 18 = 154 pixels, so (3600 - 40) / 154 gives 23 rows a page.
    const int rowsPerPage = std::max(1, (kMaxPageHeight - title) / rowHeight);
    TextStyle labelStyle;
    labelStyle.size = 11;
    labelStyle.colour = Rgb{0.1, 0.1, 0.15};
    labelStyle.bold = false;
    TextStyle titleStyle = labelStyle;
    titleStyle.size = 22;
    titleStyle.bold = true;
    // A sheet without frames has no rows, so it writes no page and still returns true.
    for (size_t page = 0; page * rowsPerPage < rows.size(); ++page) {
        const size_t first = page * rowsPerPage, last = std::min(rows.size(), first + rowsPerPage);
        Canvas canvas(kLabelWidth + kPerRow * kCell, title + int(last - first) * rowHeight);
        cairo_t* cr = canvas.cr();
        checker(cr, canvas.width(), canvas.height());
        drawTextCentred(cr, sheet.path + " (" + std::to_string(sheet.frames.size()) + " frames)", canvas.width() / 2.0, 20,
                        titleStyle);
        for (size_t r = first; r < last; ++r) {
            const double y = title + double(r - first) * rowHeight;
            TextStyle rowStyle = labelStyle;
            rowStyle.size = fittingSize(cr, rows[r].label, kLabelWidth - 10, labelStyle);
            drawTextCentred(cr, rows[r].label, kLabelWidth / 2.0, y + kCell / 2.0, rowStyle);
            for (size_t c = 0; c < rows[r].cells.size(); ++c) {
                const double x = kLabelWidth + double(c) * kCell;
                placePicture(cr, *rows[r].cells[c].second, x, y);
                TextStyle cellStyle = labelStyle;
                cellStyle.size = fittingSize(cr, rows[r].cells[c].first, kCell - 4, labelStyle);
                drawTextCentred(cr, rows[r].cells[c].first, x + kCell / 2.0, y + kCell + 6, cellStyle);
            }
        }
        // The first page has no suffix; the second ends in "_2".
        const std::string path = _dir + "/" + base + (page ? "_" + std::to_string(page + 1) : "") + ".png";
        // The first failed write ends the sheet; pages already written stay on disk.
        if (!canvas.writePng(path)) return false;
    }
    return true;
}

} // namespace artgen
