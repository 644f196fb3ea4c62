#!/bin/sh
# Installs what is missing, builds and starts Qavlon R!Q.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh build
exec ./build/QavlonRIQ
