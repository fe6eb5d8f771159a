#!/usr/bin/env bash
# Installs missing Debian packages, then configures and builds one build tree.
#   scripts/setup.sh <build-dir> <cmake-build-type> [extra cmake args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
# shellcheck source=packages.sh
source "$here/packages.sh"

"$here/install-packages.sh" "${EMBER_PACKAGES[@]}"

build_dir="$1"; build_type="$2"; shift 2
# EMBER_JOBS limits the parallel compiles (several trees building at once).
jobs="${EMBER_JOBS:-$(nproc)}"
cmake -S "$root" -B "$root/$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
cmake --build "$root/$build_dir" --parallel "$jobs"
