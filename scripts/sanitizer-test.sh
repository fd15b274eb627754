#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the layers without a window and the encoder tools with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, then runs their tests there: every test of
# the platform, core and engine layers, and the tool tests that drive our own in-process
# cutting, reading and checking code (tests/CMakeLists.txt names them). Any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON
cmake --build build-sanitize --target sanitizer_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
ctest --test-dir build-sanitize --output-on-failure -j2 --timeout 600
