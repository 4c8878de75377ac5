#!/usr/bin/env bash
# Builds and runs every test: unit and end-to-end tests (the latter under Xvfb), the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${MORVANE_FUZZ_SECONDS:-60}

echo "== build and run all tests"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SERVICE_URL=http://127.0.0.1:8790/
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs")

echo "== unit tests under ASan and UBSan"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_APP=OFF
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest --output-on-failure -j "$jobs" -L unit)

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzzers, ${fuzz_seconds} s each"
  CC=clang-19 CXX=clang++-19 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_BUILD_APP=OFF -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_FUZZERS=ON
  cmake --build build/fuzz -j "$jobs"
  (cd build/fuzz && MORVANE_FUZZ_SECONDS=$fuzz_seconds ctest --output-on-failure -L fuzz)
fi
