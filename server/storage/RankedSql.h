// Who is in the ranking, as SQL over a players row: players who uploaded a
// party and are not banned. `row` prefixes the columns ("" or "old.").
// The partial index players_ranked holds exactly these rows; its condition
// must read the same for SQLite to use it.
#pragma once

#define RANKED_PLAYER_SQL(row) row "banned = 0 AND " row "uploaded = 1"
