#!/bin/sh
# Installs what is missing, builds, and runs every test with ctest. The tests
# run inside a private network namespace with only loopback up, so nothing
# they (or the program under test) send can leave this machine. GUI tests run
# under Xvfb. The headless tests run a second time in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh build
sh scripts/build.sh build-asan -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF
unshare -rn sh -c '
  set -e
  ip link set lo up
  ctest --test-dir build --output-on-failure -j2
  ctest --test-dir build-asan --output-on-failure -L headless
'
