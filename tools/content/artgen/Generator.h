// What every output group shares: where sources and outputs live, and the
// sink that receives finished sheets, pictures and files (written to the
// resource folder, or laid out on contact pages for a person to look at).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Sheet.h"

namespace artgen {

struct Paths
{
    std::string content;   // the repository's content/ folder
    std::string resources; // the resource folder written to
};

class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool sheet(const Sheet& sheet) = 0;
    virtual bool image(const std::string& path, const Canvas& picture) = 0;
    virtual bool file(const std::string& path, const std::string& bytes) = 0;
    // Written by the caller itself (sounds): the full path to write to, or
    // empty when the sink keeps no such files.
    virtual std::string target(const std::string& path) = 0;
};

// One unit of work of a group; false ends generation with `error` set.
using Task = std::function<bool(Sink& sink, std::string* error)>;

struct Group
{
    std::string name;
    // Source files (relative to content/) whose change regenerates the group.
    std::vector<std::string> inputs;
    // Builds the group's tasks (reading its sources); false on a bad source.
    std::function<bool(const Paths&, std::vector<Task>*, std::string*)> plan;
};

// Each module registers its groups.
void addUnitGroups(std::vector<Group>& groups);
void addUiGroups(std::vector<Group>& groups);
void addImageGroups(std::vector<Group>& groups);
void addEffectGroups(std::vector<Group>& groups);
void addParticleGroups(std::vector<Group>& groups);
void addSoundGroups(std::vector<Group>& groups);

} // namespace artgen
