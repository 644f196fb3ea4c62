#!/bin/sh
# Checks that the folders depend on each other downwards only: the log, the
# network code, the wizard and the library never reach into the window
# program; the library knows nothing of the notes program; models and
# properties do not include controls; the headless logger links no toolkit.
# Usage: check-layers.sh SOURCE_DIR LOGGER_BINARY
SRC=$1
LOGGER=$2
status=0

forbid() {
    folders=$1
    pattern=$2
    what=$3
    found=$(cd "$SRC" && grep -rnE "#include \"($pattern)" $folders --include='*.h' --include='*.cpp')
    if [ -n "$found" ]; then
        echo "$what:"
        echo "$found"
        status=1
    fi
}

forbid "log net wizard Library tools" "app/" "includes of the window program from below it"
forbid "Library" "log/|net/|wizard/|app/" "includes of the notes program from the library"
forbid "Library/Object Library/PropertyGridBaseClasses" "Library/Controls/" "includes of controls from models"

toolkit=$(readelf -d "$LOGGER" | grep NEEDED | grep -iE "wx|gtk|X11")
if [ -n "$toolkit" ]; then
    echo "the headless logger links toolkit libraries:"
    echo "$toolkit"
    status=1
fi
exit $status
