#!/bin/sh
# Checks that the folders depend on each other downwards only. The library
# runs one way: the object base (Library/Object), then objects with
# properties (Library/PropertyGridBaseClasses), then their collections
# (pools, filter engine, row order and selection: Library/Collections), then
# the controls (Library/Controls). The log, the network code, the wizard and
# the library never reach into the window program; the library knows
# nothing of the notes program; the log reaches no control and the network
# code no window; the central store's code and the rig's (RDM discovery and
# the rig file) know no toolkit; the headless logger links no toolkit, and
# the programs link no OLA (it comes with the discovery module, loaded when
# asked for).
# Usage: check-layers.sh SOURCE_DIR LOGGER_BINARY
SRC=$1
LOGGER=$2
status=0

forbid() {
    folders=$1
    pattern=$2
    what=$3
    found=$(cd "$SRC" && grep -rnE "#include ($pattern)" $folders --include='*.h' --include='*.cpp')
    if [ -n "$found" ]; then
        echo "$what:"
        echo "$found"
        status=1
    fi
}

forbid "log net wizard Library tools central rig" "\"app/" "includes of the window program from below it"
forbid "rig" "\"(Library|wizard)/|<wx/" "includes of the toolkit from the rig"
forbid "central" "\"(Library|wizard)/|<wx/" "includes of the toolkit from the central store"
forbid "Library" "\"(log|net|wizard|app)/" "includes of the notes program from the library"
forbid "Library/Object" "\"Library/(PropertyGridBaseClasses|Collections|Controls)/" "includes of upper layers from the object base"
forbid "Library/PropertyGridBaseClasses" "\"Library/(Collections|Controls)/" "includes of upper layers from objects with properties"
forbid "Library/Collections" "\"Library/Controls/" "includes of controls from collections"
forbid "log" "\"Library/Controls/|<wx/(window|frame|dialog|panel|listctrl|propgrid/propgrid|aui/)" "includes of controls from the log"
forbid "net" "\"(Library/Controls|wizard)/|<wx/(window|frame|dialog|panel|listctrl|propgrid/|aui/|menu)" "includes of windows from the network code"

toolkit=$(readelf -d "$LOGGER" | grep NEEDED | grep -iE "wx|gtk|X11")
if [ -n "$toolkit" ]; then
    echo "the headless logger links toolkit libraries:"
    echo "$toolkit"
    status=1
fi
ola=$(readelf -d "$LOGGER" "$(dirname "$LOGGER")/QavlonRIQ" "$(dirname "$LOGGER")/qavlon-rig" 2>/dev/null | grep NEEDED | grep -i "libola")
if [ -n "$ola" ]; then
    echo "a program links OLA's library (only the discovery module may):"
    echo "$ola"
    status=1
fi
exit $status
