// A registration flood beside players who write: `floodClients` clients
// register accounts as fast as they are answered, each from fresh
// addresses (ten accounts to an address, the most an address gets), while a
// few players each upload and clear their away figures every 50 ms. It
// reports what the flood got and how long the players' writes took; it
// fails only when a player's write failed (the flood's refusals are the
// server's bound at work).
#pragma once

#include "ArenaClient.h"

namespace ranking::load {

struct FloodOptions
{
    Target target;
    int floodClients = 16;
    int seconds = 20;
    std::string runTag;
};

bool floodRegistrations(const FloodOptions& options);

} // namespace ranking::load
