#!/bin/sh
# The PostgreSQL server of the central store's tests: a cluster made afresh
# in DIR, reached only through a Unix socket in DIR (no TCP port), with
# fsync off (QV_PG_DURABLE=1 keeps the server's own settings, for the
# benchmark). The server refuses to run as root, so as root (as in the
# tests' private namespace) it runs in a user namespace of its own where
# this user is uid 1000.
# usage: pg-server.sh start|stop|kill|restart|remove DIR
# (stop, kill and restart keep the cluster; remove stops it and removes it)
set -e
command=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_server() {
    if [ "$(id -u)" = 0 ]; then
        unshare --map-user=1000 --map-group=1000 "$@"
    else
        "$@"
    fi
}
start() {
    options="-k $dir -c listen_addresses="
    [ "${QV_PG_DURABLE:-0}" = 1 ] || options="$options -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "$options" -w -t 30 start >/dev/null
}
case $command in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    as_server "$bin/initdb" -D "$dir/data" -A trust -U qv --no-sync -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1
    # The role qv_secret logs in with its password only (the tests of a
    # wrong password); every other one is trusted on the socket.
    printf 'local all qv_secret scram-sha-256\nlocal all all trust\n' >"$dir/data/pg_hba.conf"
    start
    ;;
restart) start ;;
stop) as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null ;;
# Stopped for good: the cluster goes with it.
remove)
    as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
# As a crash or a pulled cable would leave it: no shutdown.
kill) as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null ;;
*)
    echo "usage: $0 start|stop|kill|restart|remove DIR" >&2
    exit 2
    ;;
esac
