#!/usr/bin/env bash
# Runs a command under a virtual X server as the play-through tests need it:
# a 1280 x 1024 screen, the real SDL2 window on it, Mesa's software renderer
# and OpenAL Soft's null output. The server does not reset when its last
# client leaves, so that one test's clients may come and go. Exits 77
# (CTest's skip) without xvfb-run.
#   run_under_xvfb.sh <seconds> <command> [args...]
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is missing (Debian packages xvfb and xauth); the play-through needs an X server"
  exit 77
fi
seconds="$1"; shift
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe ALSOFT_DRIVERS=null
exec timeout --kill-after=5 "$seconds" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
