// Contact pages: every frame of every sheet laid out for a person to look
// at, one row per animation (frames in playing order) and a labelled grid
// for single pictures.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Generator.h"

namespace artgen {

class ContactSink : public Sink
{
public:
    explicit ContactSink(std::string dir) : _dir(std::move(dir)) {}
    bool sheet(const Sheet& sheet) override;
    bool image(const std::string&, const Canvas&) override { return true; }
    bool file(const std::string&, const std::string&) override { return true; }
    std::string target(const std::string&) override { return ""; }
    // Writes the line-up pages: every unit's first idle frame, front and
    // back, side by side.
    bool finish();

private:
    std::string _dir;
    std::mutex _lock;
    std::vector<std::pair<std::string, Canvas>> _front, _back;
};

} // namespace artgen
