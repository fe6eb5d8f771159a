#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one.
#   scripts/fuzz.sh [seconds-per-target] [target...]
# Each target starts from its seeds in fuzz/corpus/<name>/ (for
# fuzz/<name>_fuzz.cpp); what it finds grows in build/fuzz/corpus/<target>,
# and crashing inputs land in build/fuzz/artifacts/. Once a fault is fixed,
# copy its input into fuzz/corpus/<name>/: the test build replays every file
# there. Exits non-zero when any target finds a fault, and before building
# when a target has no seed folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-30}"
shift || true
build="$root/build/fuzz"

for source in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" _fuzz.cpp)"
  if [ ! -d "$root/fuzz/corpus/$name" ]; then
    echo "fuzz/$(basename "$source") has no corpus folder fuzz/corpus/$name/" >&2
    exit 1
  fi
done

# shellcheck source=packages.sh
source "$here/packages.sh"
"$here/install-packages.sh" "${EMBER_FUZZ_PACKAGES[@]}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEMBER_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${EMBER_JOBS:-$(nproc)}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # libFuzzer writes new inputs to the first folder only: the seeds stay.
  seeds="$root/fuzz/corpus/${target%_fuzz}"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 || status=1
done
exit "$status"
