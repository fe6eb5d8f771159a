#!/usr/bin/env bash
# Runs a program of the sanitizer build (the test tree) as the tests run it,
# by hand included:
#
#   scripts/run-sanitized.sh build/test/bin/ostrevan [args...]
#
# The software GL driver stays loaded for the program's whole life. Closing
# a window's display unloads it otherwise, while it still holds blocks in
# its own globals: with Mesa 22.3.6-1+deb12u2, LeakSanitizer then reports
# those (two of 56 bytes for a window) as leaks charged to the program, and
# a normal quit ends with status 1. Preloaded, they stay reachable, and the
# leak check at exit sees the program's own. (Keeping the driver from inside
# the program does not serve: loaded later, its thread-local blocks are
# dynamic, and LeakSanitizer's tracer then crashes reading them.) A sanitized
# program starts with the driver ahead of its runtime in its list of
# libraries, which is harmless: the driver defines nothing the runtime
# intercepts. Every process the command starts inherits the preload.
set -u
if (($# == 0)); then
  echo "usage: $0 <program> [args...]" >&2
  exit 2
fi
driver="$(dpkg -L libgl1-mesa-dri 2>/dev/null | grep -m 1 '/dri/swrast_dri\.so$')"
if [[ -n "$driver" ]]; then
  export LD_PRELOAD="$driver${LD_PRELOAD:+ $LD_PRELOAD}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi
exec "$@"
