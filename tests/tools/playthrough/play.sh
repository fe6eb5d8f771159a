#!/usr/bin/env bash
# A play-through: the scripted player starts the program with its button
# listing switched on, its data, settings and caches in the output folder
# (never the user's), and plays the steps. Shots, the step log and the
# program's output stay in <output folder>, which starts empty unless
# PLAYTHROUGH_FOLDER_READY=1 says the caller has laid it out (settings, a
# server's files). PLAYTHROUGH_SECONDS is the whole run's deadline for a
# hang (300 s when unset): a step still waiting then fails, naming what it
# waited for; the virtual X server's time limit stands 30 s behind it.
# PLAYTHROUGH_FORBID, a regular expression, names more lines the program's
# output must not have.
#   play.sh <playthrough> <steps file> <output folder> <program> [program args...]
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
player="$1"; steps="$2"; out="$3"; shift 3
[[ "${PLAYTHROUGH_FOLDER_READY:-}" == 1 ]] || rm -rf "$out"
mkdir -p "$out"
export EMBER_DATA_DIR="$out/data" EMBER_CONFIG_DIR="$out/config" EMBER_CACHE_DIR="$out/cache"
# Mesa's shader cache too, as the game's --data-dir points it, unless the
# caller chose a place for it.
if [[ -z "${MESA_SHADER_CACHE_DIR:-}" && -z "${MESA_GLSL_CACHE_DIR:-}" ]]; then
  export MESA_SHADER_CACHE_DIR="$out/cache/mesa_shader_cache"
  mkdir -p "$out/cache"
fi
# Leaks are checked as in the unit tests: a leak reported at the program's
# end fails its exit step (the program names the other libraries' blocks it
# excuses). Every sanitizer report is fatal.
export ASAN_OPTIONS=detect_leaks=1
seconds="${PLAYTHROUGH_SECONDS:-300}"
"$here/run_under_xvfb.sh" "$((seconds + 30))" "$player" --script "$steps" --listing "$out/buttons.json" --out "$out" \
  --start-timeout 300 --deadline "$seconds" \
  --forbid "ERROR: (Address|Leak)Sanitizer|runtime error:" ${PLAYTHROUGH_FORBID:+--forbid "$PLAYTHROUGH_FORBID"} \
  -- "$@" --ui-dump "$out/buttons.json"
status=$?
echo "play-through screenshots, step log and the program's output: $out"
exit "$status"
