#!/usr/bin/env bash
# Installs what is missing, builds the release tree and starts the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build/release Release
exec build/release/tools/ember-demo "$@"
