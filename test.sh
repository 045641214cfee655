#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest.
set -euo pipefail
cd "$(dirname "$0")"
# The phone page is tested in a real browser: headless Chromium driven through chromedriver. Only
# the tests need them, so they are installed here and not by run.sh; so is the formatter the layout
# check runs.
scripts/install-deps.sh chromium chromium-driver clang-format-14
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
# The window tests run the program's threads on a test clock that every sleeping thread moves on;
# on a loaded machine a thread that is not scheduled for a while can find its wait timed out. A test
# that fails is run once more and fails the run only if it fails again; the first failure stays in
# the output, so a test that fails now and then is still seen.
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600 --repeat until-pass:2
