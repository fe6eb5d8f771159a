// What the gallery runs in: a work folder of its own for saves, settings
// and caches (as the game's --data-dir gives), the generated resources, the
// platform's services without sound, and for the arena a ranking server
// in-process on 127.0.0.1 with seeded opponents. Each state starts from the
// same place: no save slot, no settings, a freshly seeded random source.
// One per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ember/platform/Application.h"
#include "game/platform/PlatformServices.h"

namespace ranking::server {
class RankingServer;
}

class GalleryEnvironment
{
public:
    // resourceDir: the folder holding "data/", "ui/", ... workDir: where
    // saves, settings, caches and the server's database go; emptied first.
    GalleryEnvironment(const std::string& resourceDir, const std::string& workDir);
    ~GalleryEnvironment();

    GalleryEnvironment(const GalleryEnvironment&) = delete;
    GalleryEnvironment& operator=(const GalleryEnvironment&) = delete;

    bool ready() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    // With a trailing "/", as the file utilities take it.
    const std::string& resourceRoot() const { return _resourceRoot; }

    // Forgets the game's state and files (save slot, settings, hand-over,
    // the local game service's record), seeds the random source, and with
    // `arena` starts a fresh ranking server the game is pointed at. False
    // (see error) when the data tables or the server cannot be had.
    bool resetGame(std::uint32_t seed, bool arena);

    // The language every reset game plays in, as a device in it would.
    void setLanguage(ember::LanguageType language) { _language = language; }

private:
    void dropGameState();
    bool startServer();

    std::string _error;
    ember::LanguageType _language = ember::LanguageType::ENGLISH;
    std::string _resourceRoot;
    std::string _workDir;
    PlatformServices _services;
    std::unique_ptr<ranking::server::RankingServer> _server;
};
