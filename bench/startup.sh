#!/bin/sh
# How long the program takes from start until its window is on the screen,
# and until it is idle with the log read, for an empty log and for a large
# one; as a user starts it, with the log as "LastFile", under Xvfb with a
# window manager, in a private network namespace. The floor is reading the
# file and splitting its records into fields on one thread (read_floor), in
# the same run; the times are also given as multiples of it, since these
# machines are noisy. The large log is started twice, the second time right
# after the first: on a virtual machine the first touch of memory the system
# has not handed out for a while can cost more than all the rest, and the
# second start shows the program's own part.
#   sh bench/startup.sh [BUILD_DIR] [NOTES]
set -e
BUILD=$(cd "${1:-build}" && pwd)
NOTES=${2:-1000000}
WORK=$(mktemp -d /tmp/qv-start-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/make_log" "$WORK/big.csv" "$NOTES" >/dev/null
printf 'EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n' > "$WORK/empty.csv"
export BUILD WORK NOTES
unshare -rn sh -c '
  ip link set lo up
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1600x1000x24" sh -c "
    openbox >/dev/null 2>&1 &
    sleep 1
    ms() { date +%s%3N; }
    cpu() { awk \"{print \\\$14 + \\\$15}\" /proc/\$1/stat; }
    # again: the large log once more, started as soon as the first start
    # has ended and its memory is free.
    for log in empty big again; do
      file=\$log; [ \$log = again ] && file=big
      mkdir -p \"$WORK/config-\$log/QavlonRIQ\"
      printf \"LastFile=%s\\n\" \"$WORK/\$file.csv\" > \"$WORK/config-\$log/QavlonRIQ/QavlonRIQ.conf\"
      start=\$(ms)
      XDG_CONFIG_HOME=\"$WORK/config-\$log\" \"$BUILD/QavlonRIQ\" >/dev/null 2>&1 &
      app=\$!
      # Looked for every 10 ms: xdotool --sync looks only every half second.
      until xdotool search --onlyvisible --name \"^Qavlon R!Q\\\$\" >/dev/null 2>&1; do sleep 0.01; done
      shown=\$(ms)
      # Idle: six samples 50 ms apart with at most one clock tick (10 ms) of
      # CPU time each; the time is the end of the last busier sample. The
      # once-a-second announce takes about a millisecond and now and then
      # is charged a whole tick, which is not the load going on.
      last=\$(cpu \$app); quiet=0; idle=\$(ms)
      while [ \$quiet -lt 6 ]; do
        sleep 0.05
        now=\$(cpu \$app)
        if [ \$((now - last)) -le 1 ]; then quiet=\$((quiet + 1)); else quiet=0; idle=\$(ms); fi
        last=\$now
      done
      rss=\$(awk \"/^VmRSS/ {print \\\$2}\" /proc/\$app/status)
      echo \"\$log log: window shown after \$((shown - start)) ms, idle after \$((idle - start)) ms, CPU \$((last * 10)) ms, resident \$rss kB\"
      eval \"rss_\$log=\$rss shown_\$log=\$((shown - start)) idle_\$log=\$((idle - start))\"
      kill \$app; wait \$app 2>/dev/null || true
    done
    echo \"resident memory per note: \$(( (rss_big - rss_empty) * 1024 / \$NOTES )) bytes\"
    floor=\$(\"$BUILD/bench/read_floor\" \"$WORK/big.csv\" 2>/dev/null)
    echo \"floor (reading and splitting the large log on one thread): \$floor ms\"
    echo \"idle with the large log: \$(awk \"BEGIN {printf \\\"%.2f\\\", \$idle_big / \$floor}\") x the floor; window shown \$((shown_big - shown_empty)) ms later than with an empty log\"
    echo \"idle with the large log started again at once: \$(awk \"BEGIN {printf \\\"%.2f\\\", \$idle_again / \$floor}\") x the floor\"
  "
'
