#!/bin/sh
# usage: run-fuzzer.sh FUZZER SEED_CORPUS [SECONDS]
# Runs a fuzzer from its seed corpus for a bounded time (QV_FUZZ_SECONDS, or
# SECONDS, default 20). What it finds new goes to a scratch corpus, not into
# the source tree; a crash leaves its input in the current folder.
set -e
fuzzer=$1
seeds=$2
seconds=${QV_FUZZ_SECONDS:-${3:-20}}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
exec_status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$scratch" "$seeds" || exec_status=$?
exit $exec_status
