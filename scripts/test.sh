#!/usr/bin/env bash
# Builds everything and runs every test: the dev preset (Debug, -Werror, AddressSanitizer and
# UndefinedBehaviorSanitizer), then the release preset (the optimised deliverables and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --workflow --preset dev
cmake --workflow --preset release
# The Windows deliverables cross-built with mingw-w64, their tests under wine64, and every end-to-end
# render repeated by modhost.exe with the same WAV bytes.
scripts/test_windows.sh
# The deliverables under ThreadSanitizer, many instances on many threads (builds only what that needs).
cmake --workflow --preset tsan
# The fuzz targets (clang), each for a bounded time under the "fuzz" label.
cmake --workflow --preset fuzz
echo "All tests passed (dev, release, windows, tsan and fuzz)."
