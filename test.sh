#!/usr/bin/env bash
# Installs what is missing, builds the test tree (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build/test Debug -DEMBER_SANITIZE=ON -DEMBER_BUILD_TESTS=ON
if ! (cd build/test && ctest --output-on-failure --parallel "$(nproc)" "$@"); then
  scripts/failed-test-output.sh build/test
  exit 1
fi
