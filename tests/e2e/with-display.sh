#!/bin/sh
# Runs a command on a virtual X display of its own (1920x1080, scale 1).
# The server picks a free display number itself and writes it once it accepts connections, so
# tests started side by side never race for a number or reach a display that is going away.
# Only clients holding this run's cookie may connect.
set -eu
dir=$(mktemp -d)
touch "$dir/auth"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# One wildcard entry: the cookie is valid for whichever display number the server takes.
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$(mcookie)" |
  xauth -q -f "$dir/auth" nmerge -
Xvfb -displayfd 3 -auth "$dir/auth" -nolisten tcp -screen 0 1920x1080x24 3>"$dir/display" 2>"$dir/server.log" &
server=$!
for _ in $(seq 300); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/server.log" >&2; echo "with-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "with-display: Xvfb chose no display within 30 s" >&2; exit 1; }

set +e
DISPLAY=":$(cat "$dir/display")" XAUTHORITY="$dir/auth" "$@"
status=$?
set -e
exit $status
