#!/usr/bin/env bash
# Rewrites the screenshot suite's goldens (ui/tests/data/golden/screens/) from the current build: every
# screen is drawn again and its PNG replaces the old one. Look at each before committing it.
#
# Usage: scripts/update-screens.sh [build dir, default build/test] [gtest filter, default every screen]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
filter=${2:-*}
cmake --build "$build" -j3 --target pelto_brendosta_screens_tests brendosta
PELTO_UPDATE_GOLDENS=1 "$build/apps/brendosta/pelto_brendosta_screens_tests" --gtest_filter="*Screens.MatchItsGolden/${filter}"
git status --short ui/tests/data/golden/screens/
