#!/bin/sh
# Configures and builds into build/ (or the folder given as $1, with any
# further CMake options after it).
set -e
cd "$(dirname "$0")/.."
DIR=${1:-build}
[ $# -gt 0 ] && shift
cmake -S . -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$DIR" -j2
