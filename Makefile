# The commands of the README.
.PHONY: run test package bench

# Installs what is missing, builds a Release build and starts the app.
run:
	scripts/install-deps.sh run
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF
	cmake --build build/release
	build/release/morvane-chat

# Installs what is missing, builds and runs every test.
test:
	scripts/install-deps.sh test
	scripts/run-tests.sh

# Builds the Debian package in build/package/ and checks it with lintian.
package:
	scripts/install-deps.sh package
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF
	cmake --build build/package
	cd build/package && cpack -G DEB
	lintian --fail-on error,warning --allow-root build/package/*.deb

# Builds the release app and the bare web view program of bench/, runs them side by side on a
# virtual display and prints one table of medians and ratios (several minutes; not part of test).
bench:
	scripts/install-deps.sh test
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF \
	  -DMORVANE_BUILD_BENCH=ON -DMORVANE_SERVICE_URL=http://127.0.0.1:8797/
	cmake --build build/bench --target morvane-chat bare_webkit app_local_bench
	xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" python3 bench/compare.py \
	  --app build/bench/morvane-chat --bare build/bench/bench/bare_webkit \
	  --app-local build/bench/bench/app_local_bench --page bench/pages/local.html
