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

// Registrations from many networks beside a newcomer: `networks` /24s
// (250 to a loopback /16) register from `floodClients` clients as fast as
// they are answered, every address until refused or its hour of ten is
// made, while a newcomer registers every 200 ms, each time from a /24 of
// its own. It reports what the flood got a second and what the newcomer
// got, until a second after every flood network had first asked (in that
// second the flood's networks are as new as the newcomer's) and after; it
// fails when a newcomer's registration after that was refused: a flood,
// however many networks it holds, must not keep another network out. It
// runs `seconds`, and on until five such registrations have been judged.
struct NetworkFloodOptions
{
    Target target;
    int networks = 250;
    int floodClients = 16;
    int seconds = 20;
    std::string runTag;
};

bool floodFromManyNetworks(const NetworkFloodOptions& options);

} // namespace ranking::load
