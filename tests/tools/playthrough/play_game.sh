#!/usr/bin/env bash
# The whole game as a player plays it, with the arena's ranking server of
# its own: a fresh database seeded with a few opponents, the server on
# 127.0.0.1 at a free port and the game's first address (the setting
# arenaServerAddress) pointed at it; then the steps (play.sh), and then what
# must have stayed: the save slot reads and holds the battle's win, and
# the database holds the new player, one finished ranking match and its row
# in the player's history. Everything stays in <output folder>.
#   play_game.sh <playthrough> <save report> <server> <nickname> <steps file> <output folder> <game> [args...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
player="$1"; report="$2"; server="$3"; nickname="$4"; steps="$5"; out="$6"; shift 6

rm -rf "$out"
mkdir -p "$out/config"
database="$out/ranking.db"
if ! "$server" seed "$database" 4 --seed 7; then
  echo "play_game: the opponents could not be seeded"
  exit 1
fi
address="$("$root/scripts/ranking-server.sh" --database "$database" --pid-file "$out/server.pid" --server "$server")" ||
  exit 1
stop_server() { kill "$(cat "$out/server.pid")" 2>/dev/null || true; }
trap stop_server EXIT
echo "play_game: the ranking server runs at $address"
printf 'ostrevan-settings 1\nstring arenaServerAddress %s\n' "$address" >"$out/config/settings.txt"

# No error of any kind in the game's log: the program's own messages say
# what failed in these words.
error_lines='[Ee]rror|[Cc]annot|[Cc]ould not|[Ff]ailed|[Dd]amaged|[Rr]efused|[Dd]ropped|[Uu]nreadable|no reply|not sent'
PLAYTHROUGH_FOLDER_READY=1 PLAYTHROUGH_FORBID="$error_lines" "$here/play.sh" "$player" "$steps" "$out" "$@"
status=$?
[[ $status == 0 ]] || exit "$status"

failed=0
check() { echo "play_game: FAILED: $*"; failed=1; }

# The save slot, read as the game reads it.
EMBER_DATA_DIR="$out/data" EMBER_CONFIG_DIR="$out/config" EMBER_CACHE_DIR="$out/cache" \
  "$report" >"$out/save-report.txt" || check "the save slot does not read"
value() { sed -n "s/^$1 //p" "$out/save-report.txt"; }
echo "play_game: the save slot: $(tr '\n' ' ' <"$out/save-report.txt")"
[[ "$(value tutorial)" == 26 ]] || check "the tutorial is not finished in the save"
# The first battle is won by the party the tutorial leaves: the new units,
# who start wearing nothing, with the one item the tutorial has put on.
[[ "$(value worn)" == 1 ]] || check "the party wears $(value worn) items, not the one the tutorial put on"
[[ "$(value stage.1.1.wave)" == 10 && "$(value stage.1.1.time)" -ge 0 ]] 2>/dev/null ||
  check "stage 1-1 was not won (best wave $(value stage.1.1.wave), best time $(value stage.1.1.time))"
[[ "$(value stage.1.2.wave)" -ge 0 ]] 2>/dev/null || check "the win did not open stage 1-2"
[[ "$(value gold)" -gt 0 ]] 2>/dev/null || check "the save holds none of the battle's gold"
[[ "$(value nickname)" == "$nickname" ]] || check "the save's nickname is not $nickname"

# The server's database.
python3 - "$database" "$nickname" <<'PYTHON' || failed=1
import sqlite3
import sys

db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
nickname = sys.argv[2]
faults = []
player = db.execute("SELECT id, win + defeat, uploaded FROM players WHERE nickname = ?", (nickname,)).fetchone()
if player is None:
    faults.append(f"no player {nickname}")
else:
    pid, fought, uploaded = player
    finished = db.execute("SELECT COUNT(*) FROM matches WHERE player_id = ? AND state = 1 "
                          "AND ended_at IS NOT NULL AND result IS NOT NULL", (pid,)).fetchone()[0]
    history = db.execute("SELECT COUNT(*) FROM matches m JOIN players o ON o.id = m.opponent_id "
                         "WHERE m.state = 1 AND (m.player_id = ? OR m.opponent_id = ?)", (pid, pid)).fetchone()[0]
    if fought != 1: faults.append(f"{nickname} has {fought} counted matches, not 1")
    if not uploaded: faults.append(f"{nickname} has no party uploaded")
    if finished != 1: faults.append(f"{finished} finished ranking matches, not 1")
    if history != 1: faults.append(f"{history} history rows, not 1")
players = db.execute("SELECT COUNT(*) FROM players").fetchone()[0]
print(f"play_game: the database: {players} players; " + ("; ".join(faults) if faults else "as expected"))
for fault in faults:
    print(f"play_game: FAILED: {fault}")
sys.exit(1 if faults else 0)
PYTHON

if [[ $failed != 0 ]]; then
  echo "play_game: the checks after the play-through failed; its files are in $out"
  exit 1
fi
echo "play_game: the save slot and the ranking database hold what the play-through did"
