#!/bin/sh
# An olad for the rig's tests: only its Dummy plugin, whose device answers
# RDM as several fixtures (UIDs 7A70-FFFFFF00 and on), patched to universe 1;
# no web server, no other plugin, configuration in DIR. It listens for its
# clients on 127.0.0.1:9010 only. olad refuses to run as root, so as root
# (as in the tests' private namespace) it runs in a user namespace of its
# own where this user is uid 1000.
# usage: olad.sh start DIR [MOVING_LIGHTS]   (default 1; 0 takes one fixture away)
#        olad.sh stop DIR
set -e
command=$1
dir=$2
as_daemon=
[ "$(id -u)" = 0 ] && as_daemon="unshare --map-user=1000 --map-group=1000"
stop() {
    [ -f "$dir/olad.pid" ] || return 0
    pid=$(cat "$dir/olad.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/olad.pid"
}
case $command in
start)
    stop
    rm -rf "$dir/conf"
    mkdir -p "$dir/conf"
    for plugin in artnet dmx4linux e131 espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc \
                  pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial nanoleaf; do
        echo "enabled = false" > "$dir/conf/ola-$plugin.conf"
    done
    cat > "$dir/conf/ola-dummy.conf" <<CONF
enabled = true
dummy_device_count = 1
dimmer_count = 1
dimmer_subdevice_count = 0
moving_light_count = ${3:-1}
advanced_dimmer_count = 1
sensor_device_count = 1
network_device_count = 1
ack_timer_count = 0
CONF
    # unshare execs olad: $! is olad's own process id.
    $as_daemon olad --no-http --no-register-with-dns-sd -c "$dir/conf" -l 2 > "$dir/olad.log" 2>&1 &
    echo $! > "$dir/olad.pid"
    # Patched as soon as olad answers and its Dummy device is up.
    for _ in $(seq 100); do
        ola_patch -a -d 1 -p 0 -u 1 >> "$dir/olad.log" 2>&1 || true
        ola_uni_info 2>/dev/null | grep -q "^ *1[[:space:]]" && exit 0
        sleep 0.1
    done
    cat "$dir/olad.log" >&2
    echo "olad did not start, or its Dummy device could not be patched to universe 1" >&2
    stop
    exit 1
    ;;
stop) stop ;;
*)
    echo "usage: $0 start DIR [MOVING_LIGHTS] | stop DIR" >&2
    exit 2
    ;;
esac
