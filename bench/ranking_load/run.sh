#!/usr/bin/env bash
# Builds the load tool and the server (Release) and runs the tool, which
# starts the shipped server on a fresh seeded database: 32 players for 20 s
# unless options say otherwise (see ranking_load.cpp).
#   bench/ranking_load/run.sh [--clients N] [--seconds S] [--players N] [--hostile N] ...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBER_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target ranking_load ostrevan-server --parallel "${EMBER_JOBS:-$(nproc)}"
exec "$build/bench/ranking_load/ranking_load" "$@"
