#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up and builds Quillet if needed, then runs every test; then the sanitizer build runs
# the tests of the layers without a window.
set -euo pipefail
cd "$(dirname "$0")/.."
# Tested builds treat warnings as errors.
QUILLET_WERROR=ON scripts/setup.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600
scripts/sanitizer-test.sh
