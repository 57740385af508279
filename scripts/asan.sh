#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (Debug)
# and runs every test there with leak detection on. Any finding fails its test: a leak ends the
# test with LeakSanitizer's exit code, undefined behaviour halts it. Run scripts/setup.sh once
# before, for the packages. Arguments go to ctest (e.g. -R tst_pisec).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
flags='-fsanitize=address,undefined -fno-omit-frame-pointer'
# The tests run several times slower here: each may take up to an hour.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' \
      -DCMAKE_SHARED_LINKER_FLAGS='-fsanitize=address,undefined' \
      -DKQZ_TEST_TIMEOUT=3600 >/dev/null
cmake --build build-asan --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# A test function of QtTest may take longer than its usual five minutes.
export QTEST_FUNCTION_TIMEOUT=3000000
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"
