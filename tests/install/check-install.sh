#!/bin/sh
# Installs the build into a temporary prefix and checks the installed tree,
# the desktop entry and metadata with the freedesktop.org validators and the
# programs' command lines without a display; then builds the Debian package
# and checks its control fields, its files and lintian's verdict.
# usage: check-install.sh BUILD_DIR VERSION PACKAGE_VERSION
BUILD=$(cd "$1" && pwd)
VERSION=$2
PACKAGE_VERSION=$3
ID=com.qavlon.QavlonRIQ
WORK=$(mktemp -d /tmp/qv-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

expect_file() {
    [ -f "$1" ] || fail "missing $1"
}

expect_contains() { # FILE TEXT
    grep -qF -- "$2" "$1" || fail "$1 lacks \"$2\": $(cat "$1")"
}

echo "== install into $PREFIX"
# Installing writes nothing into the folder it is run from.
mkdir "$WORK/elsewhere"
(cd "$WORK/elsewhere" && cmake --install "$BUILD" --prefix "$PREFIX") > "$WORK/install.log" || fail "cmake --install"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "cmake --install left files where it ran: $(ls -A "$WORK/elsewhere")"

for program in QavlonRIQ zelnet-note qavlon-logd qavlon-labels qavlon-rig; do
    [ -x "$PREFIX/bin/$program" ] || fail "$program is not installed as a program"
    expect_file "$PREFIX/share/man/man1/$program.1.gz"
    gzip -dc "$PREFIX/share/man/man1/$program.1.gz" | grep -q "^\.TH" || fail "$program.1.gz is no manual page"
done
expect_file "$PREFIX/share/locale/de/LC_MESSAGES/qavlon-riq.mo"
expect_file "$PREFIX/share/applications/$ID.desktop"
expect_file "$PREFIX/share/metainfo/$ID.metainfo.xml"
expect_file "$PREFIX/share/icons/hicolor/scalable/apps/$ID.svg"
for size in 16 32 48 64 128 256; do
    icon=$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png
    expect_file "$icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size x $size PNG: $(file "$icon")"
done
unit=$PREFIX/lib/systemd/system/qavlon-logd.service
expect_file "$unit"
expect_contains "$unit" "ExecStart=$PREFIX/bin/qavlon-logd --log \${QAVLON_LOG}"
expect_contains "$unit" "EnvironmentFile=$PREFIX/etc/default/qavlon-logd"
expect_contains "$PREFIX/etc/default/qavlon-logd" "QAVLON_LOG="
expect_contains "$PREFIX/share/metainfo/$ID.metainfo.xml" "<release version=\"$PACKAGE_VERSION\""
expect_contains "$PREFIX/share/metainfo/$ID.metainfo.xml" "<summary xml:lang=\"de\">"
expect_contains "$PREFIX/share/applications/$ID.desktop" "Comment[de]="

echo "== desktop-file-validate and appstreamcli"
desktop-file-validate "$PREFIX/share/applications/$ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"

echo "== command lines without a display"
run() { # EXPECTED_STATUS PROGRAM ARGUMENTS...
    expected=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" > "$WORK/out" 2> "$WORK/err"
    status=$?
    [ "$status" -eq "$expected" ] || fail "$* exited $status, not $expected: $(cat "$WORK/err")"
}
run 0 "$PREFIX/bin/QavlonRIQ" --version
expect_contains "$WORK/out" "QavlonRIQ $VERSION"
run 0 "$PREFIX/bin/QavlonRIQ" --help
expect_contains "$WORK/out" "Usage: QavlonRIQ"
expect_contains "$WORK/out" "--log"
run 2 "$PREFIX/bin/QavlonRIQ" --no-such-option
expect_contains "$WORK/err" "Usage: QavlonRIQ"
[ -s "$WORK/out" ] && fail "a wrong option wrote to standard output: $(cat "$WORK/out")"
run 0 "$PREFIX/bin/zelnet-note" --version
expect_contains "$WORK/out" "zelnet-note $VERSION"
run 0 "$PREFIX/bin/zelnet-note" --help
expect_contains "$WORK/out" "usage: zelnet-note"
run 2 "$PREFIX/bin/zelnet-note" --no-such-option
run 0 "$PREFIX/bin/qavlon-logd" --version
expect_contains "$WORK/out" "qavlon-logd $VERSION"
run 0 "$PREFIX/bin/qavlon-labels" --version
expect_contains "$WORK/out" "qavlon-labels $VERSION"
run 0 "$PREFIX/bin/qavlon-rig" --version
expect_contains "$WORK/out" "qavlon-rig $VERSION"
# Installed, the programs find the discovery module where it was put: a
# universe that cannot be had is olad's word, not a missing module.
if [ -f "$PREFIX/lib/qavlon-riq/qvrig-ola.so" ]; then
    run 1 "$PREFIX/bin/qavlon-rig" discover 1
    grep -q "needs the package" "$WORK/err" && fail "the installed qavlon-rig does not find its module: $(cat "$WORK/err")"
fi

echo "== Debian package"
started=$(date +%s)
(cd "$BUILD" && cpack -G DEB > "$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack -G DEB"; }
deb=$BUILD/qavlon-riq_${PACKAGE_VERSION}_$(dpkg --print-architecture).deb
expect_file "$deb"
if [ -f "$deb" ]; then
    dpkg-deb -I "$deb" > "$WORK/control"
    expect_contains "$WORK/control" "Package: qavlon-riq"
    expect_contains "$WORK/control" "Version: $PACKAGE_VERSION"
    expect_contains "$WORK/control" "Architecture: $(dpkg --print-architecture)"
    expect_contains "$WORK/control" "Section: misc"
    expect_contains "$WORK/control" "Maintainer: "
    expect_contains "$WORK/control" "Description: fixture notes log"
    expect_contains "$WORK/control" "libwxgtk3.2"
    dpkg-deb -c "$deb" | awk '{print $6}' > "$WORK/files"
    for path in ./usr/bin/QavlonRIQ ./usr/bin/zelnet-note ./usr/bin/qavlon-logd ./usr/bin/qavlon-labels \
                ./usr/share/applications/$ID.desktop ./usr/share/metainfo/$ID.metainfo.xml \
                ./usr/share/icons/hicolor/48x48/apps/$ID.png ./usr/share/icons/hicolor/scalable/apps/$ID.svg \
                ./usr/share/man/man1/QavlonRIQ.1.gz ./usr/share/doc/qavlon-riq/copyright \
                ./usr/share/doc/qavlon-riq/changelog.gz ./lib/systemd/system/qavlon-logd.service \
                ./etc/default/qavlon-logd ./usr/share/locale/de/LC_MESSAGES/qavlon-riq.mo ./usr/bin/qavlon-rig; do
        grep -qx -- "$path" "$WORK/files" || fail "the package lacks $path"
    done
    grep -q "^./usr/local" "$WORK/files" && fail "the package installs into /usr/local"
    grep -q "libola" "$WORK/control" && fail "the main package depends on OLA: $(grep Depends "$WORK/control")"
    rdm=$BUILD/qavlon-riq-rdm_${PACKAGE_VERSION}_$(dpkg --print-architecture).deb
    if [ -f "$BUILD/tests/qvrig-ola.so" ]; then
        expect_file "$rdm"
        dpkg-deb -I "$rdm" > "$WORK/rdm-control"
        expect_contains "$WORK/rdm-control" "Package: qavlon-riq-rdm"
        expect_contains "$WORK/rdm-control" "qavlon-riq (= $PACKAGE_VERSION)"
        expect_contains "$WORK/rdm-control" "libola1"
        dpkg-deb -c "$rdm" | grep -q "./usr/lib/qavlon-riq/qvrig-ola.so" || fail "qavlon-riq-rdm lacks its module"
        lintian --tag-display-limit 0 "$rdm" > "$WORK/lintian-rdm" 2>&1
        cat "$WORK/lintian-rdm"
        grep -q "^E:" "$WORK/lintian-rdm" && fail "lintian reports errors in qavlon-riq-rdm"
    fi
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./lib/systemd/system/qavlon-logd.service > "$WORK/unit"
    expect_contains "$WORK/unit" "ExecStart=/usr/bin/qavlon-logd"
    expect_contains "$WORK/unit" "EnvironmentFile=/etc/default/qavlon-logd"
    echo "package built in $(( $(date +%s) - started )) s"
    lintian --tag-display-limit 0 "$deb" > "$WORK/lintian" 2>&1
    lintian_status=$?
    cat "$WORK/lintian"
    grep -q "^E:" "$WORK/lintian" && fail "lintian reports errors"
    [ "$lintian_status" -eq 0 ] || fail "lintian exited $lintian_status"
    echo "package built and checked in $(( $(date +%s) - started )) s"
fi

[ "$failures" -eq 0 ] && echo "all install checks passed"
[ "$failures" -eq 0 ]
