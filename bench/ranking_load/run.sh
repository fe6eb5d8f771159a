#!/usr/bin/env bash
# Builds the load tool (Release) and runs it: 32 clients for 20 s against a
# fresh in-process server, unless options say otherwise.
#   bench/ranking_load/run.sh [--clients N] [--seconds S] [--address http://host:port/]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBER_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target ranking_load --parallel "${EMBER_JOBS:-$(nproc)}"
exec "$build/bench/ranking_load/ranking_load" "$@"
