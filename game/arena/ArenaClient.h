// The arena's requests as its screens make them, with the rules the game
// applies before and around each: who may send what, the cuts of typed
// texts, the paging of the full ranking, the checks before a ranking match
// and the entry refill. Replies come back through handleArenaReply
// (ArenaReplies.h), which stores them and calls the registered screen
// (ArenaListeners.h). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/protocol/Account.h"

class ArenaScreenListener;

// UserData's account while the player has none.
inline constexpr const char* kNoArenaAccount = "not_registID";
// What refilling the arena entries costs.
inline constexpr double kArenaRefillPrice = 500000;
// No further page of the full ranking is asked once this many rows are in.
inline constexpr std::size_t kMaxFullRankRows = 500;

// Text ids of the notices that leave the arena.
inline constexpr std::int32_t kTextArenaFailure = 21365;
inline constexpr std::int32_t kTextArenaNoAccount = 21371;
inline constexpr std::int32_t kTextArenaBanned = 21372;

// The player's account; none while UserData holds kNoArenaAccount or a text
// the server could not have handed out (such a text is never sent).
std::optional<ranking::Account> arenaAccount();

// A visit to the arena begins: the lists of the last one are emptied and
// the server is asked for its state at the first address (when that
// address cannot be asked, the visit goes on as unanswered at once).
void beginArenaVisit();

// What follows once the server gave its base address: registration for a
// player without an account; otherwise the identity shown, the standing
// asked for and the party uploaded. Then the entries are brought up to
// date and the best list asked for.
void continueArenaVisit(ArenaScreenListener& screen);

// The server gave no base address this visit (no reply, or none it could
// use): the hub shows what the device knows (the nickname and flag of a
// registered player, the entries brought up to date) and says the server
// is not answering.
void continueArenaVisitUnanswered(ArenaScreenListener& screen);

// Registers the nickname as typed, cut to what a nickname may hold (12
// UTF-16 units when it starts with a CJK character, else 16; a character
// is never split). False when nothing is sent: an empty cut, or no server.
bool requestArenaAccount(std::string_view typedNickname);

// Uploads the current formation's party, comment and country code.
bool uploadArenaParty();

// The comment as typed, cut to 70 UTF-16 units, becomes the player's (an
// empty text keeps the old one); then the party is uploaded and the slot
// saved either way. False when the slot could not be saved (the comment
// stays in memory and goes with the next save).
bool changeArenaComment(std::string_view typedComment);

// The player's match history (registered players only).
bool requestArenaHistory();

// The next page of the full ranking, after the rows held. Not while a page
// is on its way, after the list ended, or once kMaxFullRankRows rows are in.
bool requestMoreArenaRanks();

// Another player's party, by nickname.
bool requestArenaPlayerInfo(std::string_view nickname);

enum class RankingMatchEntry
{
    NoAccount,
    EmptyFormation,
    OverCapacity,
    NoEntries,
    Requested,
    // Everything allowed it, but no request could go out (the server's
    // address never came): the match cannot start.
    Unsent,
};

// The ranking-match button: with an account, a formation within the
// capacity and an entry left, asks the server for an opponent. Asking
// spends nothing; the match the server grants does (spendArenaEntry).
RankingMatchEntry requestRankingMatch();

// A granted ranking match spends one entry: from a full stock the wait for
// the next one (600 s) starts now; the count never drops below 0. The
// versus screen saves the slot right after.
void spendArenaEntry();

// The toast text of a refusal; 0 where none is shown (no account: nothing;
// no entries: the refill pop-up).
std::int32_t rankingMatchRefusalText(RankingMatchEntry entry);

enum class ArenaRefill
{
    Refilled,
    NotEnoughGold,
    // The slot could not be saved: nothing was bought.
    NotSaved,
};

// Buys a full set of entries when the gold suffices (exactly the price
// leaves 0): 8 entries, the clock restarted, the slot saved.
ArenaRefill refillArenaEntries();

// Reports the end of a ranking match to the server with the player's
// totals from before it; nothing outside a ranking match or without an
// opponent.
bool reportArenaBattleEnd(bool won);

// Installs the report above as the battle's ArenaMatchReporter (the arena's
// screen registration does it).
void installArenaMatchReporter();
