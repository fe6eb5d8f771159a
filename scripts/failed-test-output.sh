#!/usr/bin/env bash
# Prints the end of each failed test's output from CTest's last log, so that
# the tail of a long run (all a CI page may show) says why it failed.
# Usage: scripts/failed-test-output.sh BUILD_DIR [LINES]
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
lines="${2:-60}"
[ -f "$log" ] || exit 0
awk -v keep="$lines" '
  / Testing: /          { name = $3; n = 0; inside = 0; next }
  /^Output:$/           { inside = 1; getline; next }
  /^<end of output>$/   { inside = 0; next }
  inside                { tail[n++ % keep] = $0; count = n; next }
  /^Test Failed\.$|^Test Not Run|^Test Timeout|^Test Exception/ {
    print "==== the end of " name "'"'"'s output ===="
    first = count > keep ? count - keep : 0
    for (i = first; i < count; i++) print tail[i % keep]
  }
' "$log"
