// Music as the screens start it: a looping track that is paused at once
// when music is switched off, so that switching music on later resumes the
// track of the screen being shown.
#pragma once

#include <string>

void startScreenMusic(const std::string& path);
