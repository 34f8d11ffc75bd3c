#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check_packages.sh BUILD_DIR
# Makes the Debian packages of BUILD_DIR in a scratch folder and checks what they hold.
set -euo pipefail
build=$(cd "$1" && pwd)

if ! command -v dpkg-deb >/dev/null; then
    echo "SKIPPED: dpkg-deb is missing, so no Debian package is built or checked"
    exit 77
fi

scratch=$(mktemp -d /tmp/dorvash-packages-XXXXXX)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
game="$scratch/out/dorvash_2.6.4_amd64.deb"
server="$scratch/out/dorvash-server_2.6.4_amd64.deb"
cluster="$scratch/out/dorvash-server-cluster_2.6.4_amd64.deb"
[ -f "$game" ] && [ -f "$server" ] && [ -f "$cluster" ] ||
    fail "expected three packages, got: $(ls "$scratch/out")"

# The files of each package, exactly.
listing() {
    dpkg-deb -c "$1" | awk '{print $6}' | grep -v '/$' | sed 's|^\./|/|' | sort
}
diff -u - <(listing "$game") <<'LIST' || fail "files of dorvash"
/usr/games/dorvash
/usr/lib/dorvash/dorvash_play.so
/usr/share/applications/org.dorvash.Dorvash.desktop
/usr/share/doc/dorvash/changelog.gz
/usr/share/doc/dorvash/copyright
/usr/share/dorvash/schemes/classic.dps
/usr/share/dorvash/schemes/classic/blue1.bmp
/usr/share/dorvash/schemes/classic/blue1.svg
/usr/share/dorvash/schemes/classic/blue2.bmp
/usr/share/dorvash/schemes/classic/blue2.svg
/usr/share/dorvash/schemes/classic/blue3.bmp
/usr/share/dorvash/schemes/classic/blue3.svg
/usr/share/dorvash/schemes/classic/red1.bmp
/usr/share/dorvash/schemes/classic/red1.svg
/usr/share/dorvash/schemes/classic/red2.bmp
/usr/share/dorvash/schemes/classic/red2.svg
/usr/share/dorvash/schemes/classic/red3.bmp
/usr/share/dorvash/schemes/classic/red3.svg
/usr/share/dorvash/schemes/stone.dps
/usr/share/dorvash/schemes/stone/blue1.bmp
/usr/share/dorvash/schemes/stone/blue1.svg
/usr/share/dorvash/schemes/stone/blue2.bmp
/usr/share/dorvash/schemes/stone/blue2.svg
/usr/share/dorvash/schemes/stone/blue3.bmp
/usr/share/dorvash/schemes/stone/blue3.svg
/usr/share/dorvash/schemes/stone/red1.bmp
/usr/share/dorvash/schemes/stone/red1.svg
/usr/share/dorvash/schemes/stone/red2.bmp
/usr/share/dorvash/schemes/stone/red2.svg
/usr/share/dorvash/schemes/stone/red3.bmp
/usr/share/dorvash/schemes/stone/red3.svg
/usr/share/dorvash/servers.txt
/usr/share/icons/hicolor/256x256/apps/dorvash.png
/usr/share/icons/hicolor/48x48/apps/dorvash.png
/usr/share/icons/hicolor/scalable/apps/dorvash.svg
/usr/share/man/man6/dorvash.6.gz
/usr/share/metainfo/org.dorvash.Dorvash.metainfo.xml
/usr/share/mime/packages/dorvash.xml
LIST
diff -u - <(listing "$server") <<'LIST' || fail "files of dorvash-server"
/etc/dorvash-server.conf
/lib/systemd/system/dorvash-server.service
/usr/bin/dorvash-server
/usr/share/doc/dorvash-server/changelog.gz
/usr/share/doc/dorvash-server/copyright
/usr/share/doc/dorvash-server/examples/haproxy.cfg
/usr/share/doc/dorvash-server/examples/nats-1.conf
/usr/share/doc/dorvash-server/examples/nats-2.conf
/usr/share/doc/dorvash-server/examples/nats-3.conf
/usr/share/man/man8/dorvash-server.8.gz
LIST

diff -u - <(listing "$cluster") <<'LIST' || fail "files of dorvash-server-cluster"
/usr/lib/dorvash/dorvash_cluster.so
/usr/share/doc/dorvash-server-cluster/changelog.gz
/usr/share/doc/dorvash-server-cluster/copyright
LIST

# Dependencies come from dpkg-shlibdeps: Qt for the game, none for the server, NATS for
# the cluster module alone.
game_depends=$(dpkg-deb -f "$game" Depends)
server_depends=$(dpkg-deb -f "$server" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 libqt6svg6 \
    qt6-qpa-plugins; do
    grep -q "\b$lib\b" <<<"$game_depends" || fail "dorvash does not depend on $lib: $game_depends"
done
grep -q '\blibc6\b' <<<"$server_depends" || fail "dorvash-server lacks libc6: $server_depends"
grep -q 'qt6' <<<"$server_depends" && fail "dorvash-server depends on Qt: $server_depends"
grep -q 'nats' <<<"$server_depends" && fail "dorvash-server depends on NATS: $server_depends"
cluster_depends=$(dpkg-deb -f "$cluster" Depends)
for lib in libnats3.4 'dorvash-server (= 2.6.4)'; do
    grep -qF "$lib" <<<"$cluster_depends" || fail "the cluster module lacks $lib: $cluster_depends"
done
[ "$(dpkg-deb -f "$game" Section)/$(dpkg-deb -f "$server" Section)" = "games/net" ] ||
    fail "sections"
dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles | grep -qx /etc/dorvash-server.conf ||
    fail "/etc/dorvash-server.conf is not a conffile"

root="$scratch/root"
dpkg -x "$game" "$root"
dpkg -x "$server" "$root"
dpkg -x "$cluster" "$root"

desktop-file-validate "$root/usr/share/applications/org.dorvash.Dorvash.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.dorvash.Dorvash.metainfo.xml" ||
    fail "AppStream metainfo"
grep -qx 'MimeType=application/x-dorvash-game;' \
    "$root/usr/share/applications/org.dorvash.Dorvash.desktop" || fail "the entry opens no .dsg"
# The MIME type compiles, and maps *.dsg to it.
if command -v update-mime-database >/dev/null; then
    cp -r "$root/usr/share/mime" "$scratch/mime"
    update-mime-database "$scratch/mime" || fail "update-mime-database"
    grep -q ':application/x-dorvash-game:\*\.dsg' "$scratch/mime/globs2" ||
        fail "*.dsg is not application/x-dorvash-game: $(cat "$scratch/mime/globs2")"
fi
lintian_status=0
# Errors fail; warnings are shown. (CPack adds ldconfig calls to dorvash's maintainer scripts,
# since the play module lies under /usr/lib, and lintian warns that they are not needed.)
lintian_out=$(lintian --fail-on error "$game" "$server" "$cluster" 2>&1) || lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_out" || true
[ "$lintian_status" -eq 0 ] || fail "lintian"

unit="$root/lib/systemd/system/dorvash-server.service"
for line in 'ExecStart=/usr/bin/dorvash-server --config %d/dorvash-server.conf' Type=notify \
    'LoadCredential=dorvash-server.conf:/etc/dorvash-server.conf' WatchdogSec=30s RestartSec=5s \
    DynamicUser=yes ProtectSystem=strict NoNewPrivileges=yes Restart=on-failure \
    'LimitNOFILE=65536' 'WantedBy=multi-user.target'; do
    grep -qx "$line" "$unit" || fail "the unit lacks $line"
done

# The unpacked programs run; the server with the shipped configuration file, as the unit
# starts it (the journal's variable set), and stops cleanly on SIGTERM.
"$root/usr/games/dorvash" --version | grep -q '^dorvash 2\.6\.4' || fail "dorvash --version"
"$root/usr/bin/dorvash-server" --version | grep -q '^dorvash-server 2\.6\.4' ||
    fail "dorvash-server --version"
INVOCATION_ID=check "$root/usr/bin/dorvash-server" --config "$root/etc/dorvash-server.conf" \
    --bind 127.0.0.1 --port 0 >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on 127.0.0.1:' "$scratch/server.out" && break
    sleep 0.05
done
grep -q '^listening on 127.0.0.1:' "$scratch/server.out" ||
    { cat "$scratch/server.err"; fail "the server did not start with the shipped configuration"; }
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "the server exited with $status on SIGTERM"
grep -qx "<6>configuration $root/etc/dorvash-server.conf" "$scratch/server.err" ||
    fail "log: $(cat "$scratch/server.err")"

# The unpacked server finds its cluster module: joining fails on NATS, not on the module, and
# the server waits for NATS until stopped.
"$root/usr/bin/dorvash-server" --config /dev/null --bind 127.0.0.1 --port 0 \
    --cluster nats://127.0.0.1:1 >/dev/null 2>"$scratch/cluster.err" &
server_pid=$!
for _ in $(seq 100); do
    grep -q 'trying again' "$scratch/cluster.err" && break
    sleep 0.05
done
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=""
[ "$status" -eq 0 ] && grep -q 'cannot join the cluster: cannot connect to nats://127.0.0.1:1' \
    "$scratch/cluster.err" || fail "the cluster module: $status $(cat "$scratch/cluster.err")"

# `cmake --install` to a user prefix installs no file outside it.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/prefix.list"
for file in ./bin/dorvash ./bin/dorvash-server ./lib/dorvash/dorvash_play.so \
    ./lib/dorvash/dorvash_cluster.so ./share/dorvash/servers.txt \
    ./share/dorvash/schemes/stone.dps ./share/applications/org.dorvash.Dorvash.desktop \
    ./share/man/man6/dorvash.6.gz ./share/man/man8/dorvash-server.8.gz; do
    grep -qx "$file" "$scratch/prefix.list" || fail "cmake --install lacks $file"
done
grep -q 'systemd\|etc/' "$scratch/prefix.list" && fail "cmake --install put system files in the prefix"

# That copy, started by a user whose HOME is fresh, finds its samples in the per-user data
# folder and leaves its own folder alone, although the folder is writable.
mkdir "$scratch/home"
HOME="$scratch/home" XDG_DATA_HOME="" XDG_CONFIG_HOME="" QT_QPA_PLATFORM=offscreen \
    "$scratch/prefix/bin/dorvash" >/dev/null 2>&1 &
game_pid=$!
for _ in $(seq 100); do
    [ -f "$scratch/home/.local/share/dorvash/schemes/stone.dps" ] &&
        [ -f "$scratch/home/.local/share/dorvash/servers.txt" ] && break
    sleep 0.05
done
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
[ -f "$scratch/home/.local/share/dorvash/servers.txt" ] &&
    [ -f "$scratch/home/.local/share/dorvash/schemes/stone.dps" ] ||
    fail "the installed copy did not seed ~/.local/share/dorvash"
[ -d "$scratch/home/.config/dorvash" ] || fail "the installed copy made no ~/.config/dorvash"
[ "$(ls "$scratch/prefix/bin")" = "$(printf 'dorvash\ndorvash-server')" ] ||
    fail "the installed copy wrote into its own folder: $(ls "$scratch/prefix/bin")"

echo "both packages checked"
