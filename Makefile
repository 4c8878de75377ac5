# The commands of the README.
.PHONY: run test package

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
