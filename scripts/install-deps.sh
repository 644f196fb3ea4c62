#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# when some are missing. Safe to run again.
set -e
PACKAGES="cmake make g++ clang libclang-rt-14-dev tshark libwxgtk3.2-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils openbox xdotool iproute2 util-linux desktop-file-utils appstream lintian librsvg2-bin dpkg-dev file libqrencode-dev libcairo2-dev zbar-tools poppler-utils postgresql libpq-dev libssl-dev ola libola-dev wx3.2-i18n gettext locales"
MISSING=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
done
[ -z "$MISSING" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$MISSING"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $MISSING
