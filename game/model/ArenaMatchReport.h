// The end of a ranking match as the battle reports it, without knowing the
// arena's client: the arena installs its reporter behind the interface here
// when its screen is registered, and the battle screen hears the server's
// answer as an ArenaBattleListener (the arena calls the battle screen
// registered with GameData when it implements it). Main thread only.
#pragma once

class ArenaMatchReporter
{
public:
    virtual ~ArenaMatchReporter() = default;

    // Sends the end of the ranking match under way; false when nothing is
    // sent (then no answer will come).
    virtual bool reportMatchEnd(bool won) = 0;
};

// Installs a reporter the caller keeps alive; null removes it.
void setArenaMatchReporter(ArenaMatchReporter* reporter);
// The end of the ranking match under way through the installed reporter;
// false, with nothing sent, while none is installed.
bool reportArenaMatchEnd(bool won);

class ArenaBattleListener
{
public:
    virtual ~ArenaBattleListener() = default;

    // The server counted the ranking match: UserData's standing holds the
    // points before it, the points gained and the new totals.
    virtual void showBattleArenaPoint() = 0;
    // The server did not count it (no reply, a failure, or a reply that was
    // dropped): the points stay unknown and nothing else will come.
    virtual void onBattleEndUnanswered() = 0;
};
