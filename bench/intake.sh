#!/bin/sh
# The window's intake against the headless logger's, in a private network
# namespace under Xvfb: acknowledgements while the event loop is blocked, a
# burst into each (and their ratio), and a steady stream into a window on a
# large log.
#   sh bench/intake.sh [BUILD_DIR] [BURST] [LARGE_LOG_NOTES] [RATE]
set -e
BUILD=${1:-build}
BURST=${2:-100000}
LARGE=${3:-1000000}
RATE=${4:-1000}
WORK=$(mktemp -d /tmp/qv-intake-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config" "$WORK/blocked" "$WORK/window" "$WORK/logger" "$WORK/large"
: > "$WORK/blocked/FixtureNotesLog.csv"
: > "$WORK/window/FixtureNotesLog.csv"
: > "$WORK/logger/FixtureNotesLog.csv"
"$BUILD/bench/make_log" "$WORK/large/FixtureNotesLog.csv" "$LARGE"
export BUILD BURST RATE WORK
unshare -rn sh -c '
  ip link set lo up
  export XDG_CONFIG_HOME="$WORK/config" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  B="$BUILD/bench/bench_intake"
  xvfb-run -a sh -c "
    \"$B\" blocked \"$WORK/blocked/FixtureNotesLog.csv\"
    \"$B\" logger \"$WORK/logger/FixtureNotesLog.csv\" $BURST | tee \"$WORK/logger.out\"
    \"$B\" burst \"$WORK/window/FixtureNotesLog.csv\" $BURST | tee \"$WORK/window.out\"
    \"$B\" steady \"$WORK/large/FixtureNotesLog.csv\" $RATE 10
  "
'
LOGGER=$(sed -n 's/^logger: .*: \([0-9]*\) notes\/s.*/\1/p' "$WORK/logger.out")
WINDOW=$(sed -n 's/^window: .*: \([0-9]*\) notes\/s.*/\1/p' "$WORK/window.out")
echo "window against logger: $WINDOW / $LOGGER notes/s = $(awk "BEGIN { printf \"%.2f\", $WINDOW / $LOGGER }") (target >= 0.8)"
for d in window logger; do
  echo "$d log: $(grep -c ",$d-burst " "$WORK/$d/FixtureNotesLog.csv") burst notes of $BURST, $(sort "$WORK/$d/FixtureNotesLog.csv" | uniq -d | wc -l) lines twice"
done
