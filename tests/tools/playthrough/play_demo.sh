#!/usr/bin/env bash
# The play-through of the engine demo: the scripted player starts it with
# its button listing switched on and plays demo.steps. Shots, the step log
# and the demo's output stay in <output folder>.
#   play_demo.sh <playthrough> <ember-demo> <output folder>
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
player="$1"; demo="$2"; out="$3"
rm -rf "$out"
mkdir -p "$out"
# The window path loads D-Bus and the GL driver, whose start-up allocations
# LeakSanitizer reports from libraries unloaded before exit; the unit tests
# check the engine's own leaks. Every other sanitizer report stays fatal.
export ASAN_OPTIONS=detect_leaks=0
"$here/run_under_xvfb.sh" 50 "$player" --script "$here/demo.steps" --listing "$out/buttons.json" --out "$out" \
  --start-timeout 30 \
  --forbid "ERROR: AddressSanitizer|runtime error:" -- "$demo" --ui-dump "$out/buttons.json"
status=$?
echo "play-through screenshots, step log and the demo's output: $out"
exit "$status"
