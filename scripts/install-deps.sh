#!/usr/bin/env bash
# Installs the Debian 12 packages the app needs to build, run and test; skips what is already there.
# Usage: scripts/install-deps.sh [run|package|test]   (default: test, which includes the others)
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev
  nlohmann-json3-dev libboost-url1.81-dev libre2-dev libbrotli-dev libpng-dev libicu-dev
  fonts-noto-cjk
)
package_packages=(
  dpkg-dev file lintian
)
test_packages=(
  appstream desktop-file-utils dbus python3-gi
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils python3
  hunspell-en-us
  clang-19 libclang-rt-19-dev
)

packages=("${run_packages[@]}")
case "${1:-test}" in
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
