// Particle property lists and their textures from art/particles.txt. Every
// key the loader reads is written, so nothing depends on its defaults.
#include <cmath>
#include <cstdio>
#include <memory>

#include "DataFile.h"
#include "Generator.h"
#include "Plist.h"

namespace artgen {

namespace {

// Relative to the content folder: the group below lists it as its source and also opens it under
// paths.content.
constexpr const char* kParticleSource = "art/particles.txt";

// "a,b" -> two numbers (the second 0 when absent).
std::pair<double, double> pairOf(const Record& r, const char* key, double a = 0, double b = 0)
{
    // The defaults apply only when the key is missing altogether. With defaults 16 and 0, no key
    // gives 16 and 0, "20" gives 20 and 0, and "20,4" gives 20 and 4.
    if (!r.has(key)) return {a, b};
    const std::vector<std::string> parts = splitList(r.get(key));
    return {std::atof(parts[0].c_str()), parts.size() > 1 ? std::atof(parts[1].c_str()) : 0.0};
}

// Appends four entries, one a channel, named by the prefix: "startColor" gives startColorRed to
// startColorAlpha. A missing key counts as zero in all four channels, so a record without
// "startvar" or "finishvar" gets no colour variation.
void colourKeys(PlistDict& d, const std::string& prefix, const Record& r, const char* key)
{
    const Rgb c = Rgb::hex(r.get(key, "#00000000"));
    d.emplace_back(prefix + "Red", c.r);
    d.emplace_back(prefix + "Green", c.g);
    d.emplace_back(prefix + "Blue", c.b);
    d.emplace_back(prefix + "Alpha", c.a);
}

// Builds the property list for one "particle" record. Entries come out in the order they are
// appended here, and the C++ type of each value picks its XML element: int an integer, double a
// real, bool a true or false element. Changing a literal from 0.0 to 0 therefore changes the file.
std::string particleList(const Record& r)
{
    PlistDict d;
    const auto life = pairOf(r, "life", 1, 0);
    d.emplace_back("maxParticles", std::atoi(r.get("max", "50").c_str()));
    d.emplace_back("configName", r.word(1));
    const auto angle = pairOf(r, "angle");
    d.emplace_back("angle", angle.first);
    d.emplace_back("angleVariance", angle.second);
    d.emplace_back("duration", r.number("dur", -1));
    // Additive unless the record names another blend. The numbers are OpenGL's: 770 is
    // GL_SRC_ALPHA, 771 GL_ONE_MINUS_SRC_ALPHA and 1 GL_ONE, so both modes weight the source by
    // its alpha and differ only in how much of the background stays.
    const bool additive = r.get("blend", "add") == "add";
    d.emplace_back("blendFuncSource", 770);
    d.emplace_back("blendFuncDestination", additive ? 1 : 771);
    colourKeys(d, "startColor", r, "start");
    colourKeys(d, "startColorVariance", r, "startvar");
    colourKeys(d, "finishColor", r, "finish");
    colourKeys(d, "finishColorVariance", r, "finishvar");
    // With the keys missing, the start size is 16 and the end size -1, each with variance 0.
    const auto size = pairOf(r, "size", 16), end = pairOf(r, "end", -1);
    d.emplace_back("startParticleSize", size.first);
    d.emplace_back("startParticleSizeVariance", size.second);
    d.emplace_back("finishParticleSize", end.first);
    d.emplace_back("finishParticleSizeVariance", end.second);
    // Callers place every emitter themselves: the list keeps it at the origin.
    d.emplace_back("sourcePositionx", 0.0);
    d.emplace_back("sourcePositiony", 0.0);
    const auto posvar = pairOf(r, "posvar");
    d.emplace_back("sourcePositionVariancex", posvar.first);
    d.emplace_back("sourcePositionVariancey", posvar.second);
    // Unlike the other pairs, the second number is no variance but the end rotation: "0,360" turns
    // from 0 to 360, and a lone "90" ends at 0. Both variances stay 0.
    const auto spin = pairOf(r, "spin");
    d.emplace_back("rotationStart", spin.first);
    d.emplace_back("rotationStartVariance", 0.0);
    d.emplace_back("rotationEnd", spin.second);
    d.emplace_back("rotationEndVariance", 0.0);
    // Any mode other than "radius" counts as gravity, and only the keys of the chosen mode are
    // written.
    const bool radius = r.get("mode", "gravity") == "radius";
    d.emplace_back("emitterType", radius ? 1 : 0);
    if (radius) {
        // Whole numbers: a named configuration reads these three as integers.
        const auto max = pairOf(r, "radius"), min = pairOf(r, "minradius"), rotate = pairOf(r, "rotate");
        // A radius of "42.6,5" is written as the integer 43 with a real variance of 5. The cast to
        // int is needed as well: lround returns long, which converts equally well to PlistValue's
        // int, double and bool constructors, so the call would be ambiguous.
        d.emplace_back("maxRadius", int(std::lround(max.first)));
        d.emplace_back("maxRadiusVariance", max.second);
        d.emplace_back("minRadius", int(std::lround(min.first)));
        d.emplace_back("minRadiusVariance", min.second);
        d.emplace_back("rotatePerSecond", int(std::lround(rotate.first)));
        d.emplace_back("rotatePerSecondVariance", rotate.second);
    } else {
        const auto gravity = pairOf(r, "gravity"), speed = pairOf(r, "speed"), radial = pairOf(r, "radial"),
                   tangent = pairOf(r, "tangent");
        d.emplace_back("gravityx", gravity.first);
        d.emplace_back("gravityy", gravity.second);
        d.emplace_back("speed", speed.first);
        d.emplace_back("speedVariance", speed.second);
        d.emplace_back("radialAcceleration", radial.first);
        d.emplace_back("radialAccelVariance", radial.second);
        d.emplace_back("tangentialAcceleration", tangent.first);
        d.emplace_back("tangentialAccelVariance", tangent.second);
        d.emplace_back("rotationIsDir", r.get("dir") == "1");
    }
    d.emplace_back("particleLifespan", life.first);
    d.emplace_back("particleLifespanVariance", life.second);
    d.emplace_back("textureFileName", r.get("tex", "soft.png"));
    d.emplace_back("yCoordFlipped", 1);
    return plistText(d);
}

// Textures are white shapes: the particles' colours tint them.
Canvas particleTexture(const std::string& shape, int size)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // The radius stops a pixel short of the edge, leaving room for soft edges: size 64 gives
    // centre 32 and radius 31.
    const double c = size / 2.0, r = size / 2.0 - 1;
    const Rgb white{1, 1, 1, 1};
    if (shape == "soft") {
        glow(cr, c, c, r, white);
    } else if (shape == "spark") {
        glow(cr, c, c, r * 0.5, white);
        star(cr, c, c, r, r * 0.12, 4);
        fill(cr, white);
    } else if (shape == "star") {
        glow(cr, c, c, r, white.withAlpha(0.5));
        star(cr, c, c, r * 0.85, r * 0.38, 5);
        fill(cr, white);
    } else if (shape == "flake") {
        for (int i = 0; i < 3; ++i) {
            // Each line runs through the centre to both sides, so three of them at 0, 60 and 120
            // degrees make six arms. They gather in one path, stroked once after the loop.
            const double a = i * M_PI / 3;
            cairo_move_to(cr, c - std::cos(a) * r * 0.9, c - std::sin(a) * r * 0.9);
            cairo_line_to(cr, c + std::cos(a) * r * 0.9, c + std::sin(a) * r * 0.9);
        }
        stroke(cr, white, size / 10.0);
        glow(cr, c, c, r * 0.4, white);
    } else if (shape == "heart") {
        // From the tip at the bottom up the left lobe to the notch, then down the mirrored right
        // lobe back to the tip; y grows downwards.
        cairo_move_to(cr, c, c + r * 0.8);
        cairo_curve_to(cr, c - r * 1.2, c, c - r * 0.6, c - r * 1.0, c, c - r * 0.35);
        cairo_curve_to(cr, c + r * 0.6, c - r * 1.0, c + r * 1.2, c, c, c + r * 0.8);
        fill(cr, white);
    } else if (shape == "ring") {
        // The line is centred on this radius, so the ring must leave room for half its width: at
        // size 64 it reaches 24.8 + 4 = 28.8, inside the 31 available.
        ellipse(cr, c, c, r * 0.8, r * 0.8);
        stroke(cr, white, size / 8.0);
    } else if (shape == "shard") {
        const double pts[] = {c, c - r, c + r * 0.4, c, c, c + r, c - r * 0.4, c};
        polygon(cr, pts, 4);
        fill(cr, white);
    }
    // An unknown shape matches no branch and returns the canvas with nothing drawn on it.
    return canvas;
}

} // namespace

void addParticleGroups(std::vector<Group>& groups)
{
    // The group's function only reads the records and queues work; drawing and writing happen when
    // the task runs. An unreadable source fails here, before a task is queued.
    groups.push_back({"particles", {kParticleSource}, [](const Paths& paths, std::vector<Task>* tasks, std::string* error) {
                          // Shared because the task runs after this function has returned: its
                          // captured copy of the pointer keeps the records alive.
                          auto records = std::make_shared<std::vector<Record>>();
                          if (!readRecords(paths.content + "/" + kParticleSource, records.get(), error)) return false;
                          tasks->push_back([records](Sink& sink, std::string*) {
                              for (const Record& r : *records) {
                                  // Word 1 is the name, word 2 the size in pixels and word 3 the
                                  // shape. Records of other kinds are skipped, and the first
                                  // failed write ends the task, leaving later records unwritten.
                                  if (r.word(0) == "texture") {
                                      if (!sink.image("particle/" + r.word(1), particleTexture(r.word(3), std::atoi(r.word(2).c_str()))))
                                          return false;
                                  } else if (r.word(0) == "particle") {
                                      if (!sink.file("particle/" + r.word(1) + ".plist", particleList(r))) return false;
                                  }
                              }
                              return true;
                          });
                          return true;
                      }});
}

} // namespace artgen
