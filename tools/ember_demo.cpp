// A small console program that exercises what the engine has so far. It
// stands in for the game until the game can start on its own.
#include <cstdio>

int main()
{
    std::puts("ember: engine foundation built; the game is not playable yet.");
    return 0;
}
