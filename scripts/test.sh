#!/usr/bin/env bash
# Builds everything and runs every test: the dev preset (Debug, -Werror, AddressSanitizer and
# UndefinedBehaviorSanitizer), then the release preset (the optimised deliverables and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --workflow --preset dev
cmake --workflow --preset release
echo "All tests passed (dev and release)."
