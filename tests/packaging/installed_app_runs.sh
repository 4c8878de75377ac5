#!/bin/sh
# Installs a build into a temporary DESTDIR the way a package would (prefix /usr), checks the
# installed files, starts the installed binary on the current display and waits for its window.
# The window must carry the WM_CLASS its desktop entry promises, and when the service address is
# on 127.0.0.1 the page served there must get its answer from the bridge.
# Usage: installed_app_runs.sh BUILD_DIR SERVICE_URL   (run under Xvfb: with-display.sh)
set -eu
build=$1
service_url=$2
here=$(cd "$(dirname "$0")" && pwd)
app_id=com.veltrano.morvanechat
stage=$(mktemp -d)
app="" server=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$stage"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
root=$stage/root/usr

for file in bin/morvane-chat share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
            share/man/man1/morvane-chat.1.gz share/doc/morvane-chat/copyright \
            share/doc/morvane-chat/changelog.Debian.gz; do
  [ -f "$root/$file" ] || fail "not installed: /usr/$file"
done
[ -x "$root/bin/morvane-chat" ] || fail "/usr/bin/morvane-chat is not executable"
python3 "$here/check_icons.py" "$root/share/icons/hicolor" "$app_id" || fail "icon set"

# A page on the compiled loopback address shows whether the installed app's web process and
# bridge work; any other address only gets the window check.
port=$(printf '%s\n' "$service_url" | sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p')
if [ -n "$port" ]; then
  python3 "$here/service_stand_in.py" "$port" "$stage/report" "$stage/serving" &
  server=$!
  for _ in $(seq 1300); do
    [ -e "$stage/serving" ] && break
    kill -0 "$server" 2>/dev/null || fail "the service stand-in could not serve port $port"
    sleep 0.1
  done
  [ -e "$stage/serving" ] || fail "port $port stayed busy"
fi

# A home of its own, so the run neither reads nor leaves the user's data, and no session bus,
# so no other running instance can take the start over.
mkdir -p "$stage/home" "$stage/runtime"
chmod 700 "$stage/runtime"
env -u DBUS_SESSION_BUS_ADDRESS HOME="$stage/home" XDG_DATA_HOME="$stage/home/data" \
  XDG_CACHE_HOME="$stage/home/cache" XDG_CONFIG_HOME="$stage/home/config" \
  XDG_RUNTIME_DIR="$stage/runtime" "$root/bin/morvane-chat" >"$stage/app.log" 2>&1 &
app=$!

window=""
for _ in $(seq 600); do
  kill -0 "$app" 2>/dev/null || { cat "$stage/app.log" >&2; fail "the installed app exited"; }
  window=$(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled Morvane appeared within 60 s"

# WM_CLASS(STRING) = "instance", "class": desktops match StartupWMClass against either half.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/share/applications/$app_id.desktop")
[ "$wm_class" = "\"$entry_class\", \"$entry_class\"" ] ||
  fail "window WM_CLASS $wm_class, desktop entry StartupWMClass \"$entry_class\""

if [ -n "$port" ]; then
  expected='rejected: "Command plugin:app|version not allowed by ACL"; message handler: function'
  for _ in $(seq 300); do
    [ -s "$stage/report" ] && break
    kill -0 "$app" 2>/dev/null || { cat "$stage/app.log" >&2; fail "the installed app exited"; }
    sleep 0.1
  done
  [ -s "$stage/report" ] || fail "the service page sent no bridge answer within 30 s"
  [ "$(cat "$stage/report")" = "$expected" ] || fail "bridge answer: $(cat "$stage/report"), expected: $expected"
fi
echo "installed app runs: window $window, WM_CLASS $wm_class"
