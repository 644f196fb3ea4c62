#!/bin/sh
# Runs a GUI test program on a private X server with a small window manager,
# so that focus and activation behave as on a desktop.
# usage: run-gui.sh PROGRAM [ARGUMENTS...]
if [ -z "$QV_GUI_INNER" ]; then
    QV_GUI_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" sh "$0" "$@"
fi
openbox >/dev/null 2>&1 &
wm=$!
# Tests start once the window manager has taken over the screen.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
        echo "run-gui.sh: the window manager did not start" >&2
        break
    fi
    sleep 0.05
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
