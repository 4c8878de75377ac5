#!/bin/sh
# Builds the Debian package from a build folder into a temporary folder and runs lintian on it:
# any error or warning fails. Usage: package_is_lintian_clean.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
package=$(ls "$out"/*.deb)
dpkg-deb --field "$package" Package Version Depends
lintian --fail-on error,warning --display-info --allow-root "$package"
