#!/bin/sh
# Installs what is missing, builds, and runs every test with ctest. The tests
# run inside a private network namespace with only loopback up, so nothing
# they (or the program under test) send can leave this machine. GUI tests run
# under Xvfb. The headless tests run a second time in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets
# (built with clang) run for a bounded time each (QV_FUZZ_SECONDS).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh build
sh scripts/build.sh build-asan -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF \
    -DQV_FUZZ_SECONDS="${QV_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build-fuzz -j2 --target qv_fuzzers
unshare -rn sh -c '
  set -e
  ip link set lo up
  ctest --test-dir build --output-on-failure -j2
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --test-dir build-asan --output-on-failure -L headless
  ctest --test-dir build-fuzz --output-on-failure -j2 -L fuzz
'
