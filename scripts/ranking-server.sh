#!/usr/bin/env bash
# Starts the arena's ranking server in the background on 127.0.0.1 at a
# free port and prints the address to give the game, once it is serving:
#   scripts/ranking-server.sh [--database FILE] [--log FILE] [--pid-file FILE] [--build DIR] [--server PROGRAM]
#                             [--opponents N]
# The database defaults to ranking.db in the user's data folder (so
# registrations last from one run to the next); a file made new gets N
# practice opponents (20 by default; 0 for none), so that a player alone
# has someone to fight; a file that exists is never given any. DIR, the
# build tree holding the server, defaults to build/release; PROGRAM, the
# server itself, to DIR/server/ostrevan-server. The server's own output is
# added to --log, by default ranking-server.log beside the database (name
# another disk, so that a disk filled by the database does not take the log
# with it): the reason the last server stopped is still there after the
# next start. A log past 1 MiB is moved to LOG.1 (replacing the one there)
# before a start. --pid-file receives the server's process id, for the
# caller to stop it (SIGTERM or SIGHUP) when done. Exits non-zero, printing
# nothing on standard output, when the server does not start within
# RANKING_SERVER_START seconds (120 by default: far more than it takes, even
# on a busy machine with a sanitized build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

database="${XDG_DATA_HOME:-$HOME/.local/share}/ostrevan/ranking.db"
log=""
pid_file=""
build="$root/build/release"
server=""
opponents=20
while (($# > 0)); do
  case "$1" in
    --database) database="$2"; shift 2 ;;
    --log) log="$2"; shift 2 ;;
    --pid-file) pid_file="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --server) server="$2"; shift 2 ;;
    --opponents) opponents="$2"; shift 2 ;;
    *) echo "usage: $0 [--database FILE] [--log FILE] [--pid-file FILE] [--build DIR] [--server PROGRAM] [--opponents N]" >&2; exit 2 ;;
  esac
done

[[ -n "$server" ]] || server="$build/server/ostrevan-server"
if [[ ! -x "$server" ]]; then
  echo "ranking-server: no server at $server (build the tree first)" >&2
  exit 1
fi
mkdir -p "$(dirname "$database")"
[[ -n "$log" ]] || log="$(dirname "$database")/ranking-server.log"
mkdir -p "$(dirname "$log")"
if [[ -f "$log" ]] && (($(wc -c <"$log") > 1048576)); then
  mv -f "$log" "$log.1"
fi
# Only what this start adds is read for the address.
started_at=0
[[ -f "$log" ]] && started_at=$(wc -c <"$log")
echo "ranking-server.sh: starting $server on $database at $(date -u '+%Y-%m-%d %H:%M:%S') UTC" >>"$log"

# Detached from this script's output, so that "$(scripts/ranking-server.sh)"
# returns as soon as the address is printed. One player at a time: a few
# request threads are plenty.
"$server" serve "$database" --host 127.0.0.1 --port 0 --threads 4 --quiet --practice-opponents "$opponents" \
  </dev/null >>"$log" 2>&1 &
pid=$!

# The start-up line: "ostrevan-server: serving http://127.0.0.1:PORT/ (base ...)".
start_deadline=$((SECONDS + ${RANKING_SERVER_START:-120}))
while ((SECONDS < start_deadline)); do
  address="$(tail -c +$((started_at + 1)) "$log" | sed -n 's|^ostrevan-server: serving \(http://[^ ]*\) .*|\1|p' | head -n 1)"
  if [[ -n "$address" ]]; then
    [[ -n "$pid_file" ]] && echo "$pid" >"$pid_file"
    echo "$address"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
echo "ranking-server: the server did not start within ${RANKING_SERVER_START:-120} s; see $log" >&2
exit 1
