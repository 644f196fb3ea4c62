#!/bin/sh
# Notes per second qavlon-logd takes in, writes and acknowledges from a
# sender on loopback, with a log of a million notes. Runs in a private
# network namespace.
#   sh bench/logd_throughput.sh [BUILD_DIR] [NOTES]
set -e
BUILD=${1:-build}
NOTES=${2:-50000}
WORK=$(mktemp -d /tmp/qv-logd-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/make_log" "$WORK/FixtureNotesLog.csv" 1000000
BEFORE=$(wc -l < "$WORK/FixtureNotesLog.csv")
export BUILD NOTES WORK
unshare -rn sh -c '
  ip link set lo up
  "$BUILD/qavlon-logd" --log "$WORK/FixtureNotesLog.csv" --quiet --announce-to 127.0.0.1 &
  LOGD=$!
  # Wait until the log is read and the logger answers.
  "$BUILD/zelnet-note" --wait-ms 1000 --retries 60 --uid 0000-00000001 warm-up >/dev/null
  "$BUILD/zelnet-note" --count $NOTES --wait-ms 2000 --retries 5 --uid 7A70-00000001 throughput
  kill -TERM $LOGD; wait $LOGD
'
AFTER=$(wc -l < "$WORK/FixtureNotesLog.csv")
THROUGHPUT=$(grep -c ',throughput,' "$WORK/FixtureNotesLog.csv" || true)
echo "log lines before: $BEFORE, after: $AFTER; throughput notes in the log: $THROUGHPUT of $NOTES"
