#!/usr/bin/env bash
# Builds everything and runs every test: the dev preset (Debug, -Werror, AddressSanitizer and
# UndefinedBehaviorSanitizer), then the release preset (the optimised deliverables and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --workflow --preset dev
cmake --workflow --preset release
# The deliverables under ThreadSanitizer, many instances on many threads (builds only what that needs).
cmake --workflow --preset tsan
# The fuzz targets (clang), each for a bounded time under the "fuzz" label.
cmake --workflow --preset fuzz
echo "All tests passed (dev, release, tsan and fuzz)."
