#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts the game
# (options as `ostrevan --help` lists them). Unless a ranking server is
# configured (the environment variable OSTREVAN_ARENA_SERVER or the setting
# arenaServerAddress), a local one runs beside the game for its arena and
# stops when the game ends; the game starts even when that server cannot.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build/release Release

game=build/release/bin/ostrevan

# Where the game keeps its settings and data for this run.
config_dir="${EMBER_CONFIG_DIR:-}"
data_dir="${EMBER_DATA_DIR:-}"
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [[ "${args[i]}" == "--data-dir" && $((i + 1)) -lt ${#args[@]} ]]; then
    config_dir="${args[i + 1]}/config"
    data_dir="${args[i + 1]}/data"
  fi
done
if [[ -z "$config_dir" ]]; then
  xdg="${XDG_CONFIG_HOME:-}"
  [[ "$xdg" == /* ]] || xdg="$HOME/.config"
  config_dir="$xdg/ostrevan"
fi

server_configured() {
  [[ -n "${OSTREVAN_ARENA_SERVER:-}" ]] && return 0
  local settings="$config_dir/settings.txt"
  [[ -f "$settings" ]] && grep -q '^string arenaServerAddress ' "$settings"
}

server_pid_file=""
stop_server() {
  if [[ -n "$server_pid_file" && -s "$server_pid_file" ]]; then
    kill "$(cat "$server_pid_file")" 2>/dev/null || true
  fi
  [[ -n "$server_pid_file" ]] && rm -f "$server_pid_file"
  return 0
}

start_server() {
  server_pid_file="$(mktemp "${TMPDIR:-/tmp}/ostrevan-ranking.XXXXXX")" || return 1
  trap stop_server EXIT
  trap 'stop_server; exit 130' INT TERM
  local server_args=(--pid-file "$server_pid_file" --build build/release)
  [[ -n "$data_dir" ]] && server_args+=(--database "$data_dir/ranking.db")
  local address
  address="$(scripts/ranking-server.sh "${server_args[@]}")" || return 1
  export OSTREVAN_ARENA_SERVER="$address"
  echo "run.sh: the arena's ranking server runs at $address until the game ends"
}

if ! server_configured && ! start_server; then
  echo "run.sh: no local ranking server could be started; the game starts without one" >&2
fi

status=0
"$game" "$@" || status=$?
exit "$status"
