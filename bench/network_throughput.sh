#!/bin/sh
# Notes per second the running program takes in, logs, writes and
# acknowledges from a sender on loopback, with a log of a million notes.
# Runs the program under Xvfb in a private network namespace.
# While the notes come in, the screen is sampled every 0.2 s: the number of
# different pictures shows whether the window kept repainting.
#   sh bench/network_throughput.sh [BUILD_DIR] [NOTES]
set -e
BUILD=${1:-build}
NOTES=${2:-20000}
WORK=$(mktemp -d /tmp/qv-net-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/make_log" "$WORK/FixtureNotesLog.csv" 1000000
mkdir -p "$WORK/config/QavlonRIQ"
printf 'LastFile=%s\n' "$WORK/FixtureNotesLog.csv" > "$WORK/config/QavlonRIQ/QavlonRIQ.conf"
BEFORE=$(wc -l < "$WORK/FixtureNotesLog.csv")
export BUILD NOTES WORK
unshare -rn sh -c '
  ip link set lo up
  XDG_CONFIG_HOME="$WORK/config" GSETTINGS_BACKEND=memory xvfb-run -a sh -c "
    \"$BUILD/QavlonRIQ\" >/dev/null &
    APP=\$!
    # Wait until the log is loaded and the program answers.
    \"$BUILD/zelnet-note\" --wait-ms 1000 --retries 60 --uid 0000-00000001 warm-up >/dev/null
    \"$BUILD/zelnet-note\" --count $NOTES --wait-ms 2000 --retries 5 --uid 7A70-00000001 throughput &
    SENDER=\$!
    while kill -0 \$SENDER 2>/dev/null; do
      xwd -root -silent | md5sum >> \"$WORK/frames\"
      sleep 0.2
    done
    wait \$SENDER
    sleep 1.5
    kill \$APP; wait \$APP || true
  "
'
AFTER=$(wc -l < "$WORK/FixtureNotesLog.csv")
# The warm-up note is sent again while the log still loads, so it may be
# logged more than once; every throughput note must be there once.
THROUGHPUT=$(grep -c ',throughput,' "$WORK/FixtureNotesLog.csv" || true)
echo "screen samples while notes came in: $(wc -l < "$WORK/frames"), different pictures: $(sort -u "$WORK/frames" | wc -l)"
echo "log lines before: $BEFORE, after: $AFTER; throughput notes in the log: $THROUGHPUT of $NOTES"
