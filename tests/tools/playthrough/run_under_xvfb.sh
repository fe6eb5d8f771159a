#!/usr/bin/env bash
# Runs a command under a virtual X server of its own, as the play-through
# tests need it: a 1280 x 1024 screen, the real SDL2 window on it, Mesa's
# software renderer and OpenAL Soft's null output. The server picks a display
# number no other server holds (Xvfb -displayfd, so that runs side by side
# never share one), lets in only clients with its random cookie, and does not
# reset when its last client leaves, so that one test's clients may come and
# go. The command gets SIGTERM after <seconds> (a deadline for a hang: the
# scripted player then logs what it was waiting for) and SIGKILL 10 s later.
# Exits 77 (CTest's skip) without Xvfb.
#   run_under_xvfb.sh <seconds> <command> [args...]
set -u
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb or xauth is missing (Debian packages xvfb and xauth); the play-through needs an X server"
  exit 77
fi
seconds="$1"; shift
repo="$(cd "$(dirname "$0")/../../.." && pwd)"

work="$(mktemp -d)"
server=""
cleanup() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
# The server takes every cookie in its file whatever display it names.
xauth -q -f "$work/server.auth" add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp -noreset -screen 0 1280x1024x24 \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
# Ready once it has written its display number.
start_deadline=$((SECONDS + 60))
until [[ -s "$work/display" ]]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run_under_xvfb: the virtual X server did not start:"
    cat "$work/xvfb.log"
    exit 1
  fi
  if ((SECONDS >= start_deadline)); then
    echo "run_under_xvfb: the virtual X server did not start within 60 s"
    exit 1
  fi
  sleep 0.05
done
display=":$(head -n 1 "$work/display")"
xauth -q -f "$work/client.auth" add "$display" . "$cookie"
echo "run_under_xvfb: display $display"

export DISPLAY="$display" XAUTHORITY="$work/client.auth"
export SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe ALSOFT_DRIVERS=null
# With the GL driver kept loaded, as a sanitized program needs for its leak
# check at exit.
timeout --kill-after=10 "$seconds" "$repo/scripts/run-sanitized.sh" "$@"
status=$?
((status == 124)) && echo "run_under_xvfb: the command was stopped after its $seconds s"
exit "$status"
