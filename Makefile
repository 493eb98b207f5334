# Thin front over CMake: `make demo` builds volpex and translates an example,
# `make test` builds everything and runs every test. Every build here treats
# compiler warnings as errors (VOLPEX_WERROR); a plain cmake build only warns.
# BUILD: the build folder; JOBS: how many compilers and tests run at once
# (every core by default): make test JOBS=2 BUILD=build-small.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all build demo test test-clang asan fuzz package windows test-windows release clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOLPEX_TESTS=ON -DVOLPEX_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	cd $(BUILD) && ./volpex ../examples/demo.bas -l -odemo.out.bas
	@echo; echo "--- $(BUILD)/demo.out.bas ---"; cat $(BUILD)/demo.out.bas

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same Release build and tests with clang++ instead of g++.
CLANG_BUILD ?= build-clang
test-clang:
	CXX=clang++ CC=clang cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DVOLPEX_TESTS=ON \
	  -DVOLPEX_WERROR=ON >/dev/null
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOLPEX_SANITIZE=ON -DVOLPEX_WERROR=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The Debian package (CPack): build/volpex_VERSION_ARCH.deb, checked with
# lintian when it is installed (no error or warning may remain).
package: build
	cmake --build $(BUILD) --target package
	@if command -v lintian >/dev/null; then \
	  echo "lintian $(BUILD)/volpex_*.deb"; \
	  lintian --fail-on error,warning $(BUILD)/volpex_*.deb; \
	else \
	  echo "lintian is not installed (Debian package lintian): the package is not checked"; \
	fi

# Windows: volpex.exe cross-compiled with MinGW-w64 (g++-mingw-w64-x86-64-posix),
# linked statically, and its tests under Wine (wine, wine64): every golden case
# against volpex.exe through the native runner (the cases tests/windows/skip.txt
# names are skipped with their reasons), the cross-compiled unit tests, the
# disk images against imgtool, the cassette files against castool, and the
# release files.
WINDOWS_BUILD ?= build-windows
WINE ?= wine
export WINEDEBUG ?= -all
# -Wno-attributes at the link: the link-time optimisation of the unit tests
# would warn once a function of GoogleTest that asks for a symbol visibility,
# which a Windows program does not have (volpex.exe itself asks for none).
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVOLPEX_TESTS=ON -DVOLPEX_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS=-Wno-attributes >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: build windows
	@# One Wine server for all the runs, so that no two start it together; the
	@# first run makes the Wine prefix. Neither keeps this make's output open.
	-wineserver -p 60 </dev/null >/dev/null 2>&1
	$(WINE) $(WINDOWS_BUILD)/volpex.exe --version </dev/null >/dev/null 2>&1
	VOLPEX_EMULATOR=$(WINE) VOLPEX_EXE=$(abspath $(WINDOWS_BUILD))/volpex.exe \
	  VOLPEX_SKIP=$(abspath tests/windows/skip.txt) \
	  ctest --test-dir $(BUILD) -R '^golden\.' --output-on-failure -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)
	VOLPEX_EMULATOR=$(WINE) bash tests/disk/disk_images.sh $(WINDOWS_BUILD)/volpex.exe .
	VOLPEX_EMULATOR=$(WINE) python3 tests/cassette/cassette_check.py $(WINDOWS_BUILD)/volpex.exe .
	$(MAKE) release
	bash tests/windows/release_check.sh $(BUILD)
	-wineserver -k

# The release: the Windows zip (volpex.exe, README, the manual page as plain
# text, LICENSE, CHANGES), the Debian package and the VS Code extension (.vsix,
# when @vscode/vsce is installed: npm ci --prefix editors/vscode), all named
# with the version.
release: package windows
	bash tools/release.sh $(BUILD) $(WINDOWS_BUILD)

# The libFuzzer targets (clang): FUZZ_SECONDS bounds the run (default 5 minutes, split among them).
FUZZ_SECONDS ?= 300
fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(CLANG_BUILD) build-asan build-fuzz $(WINDOWS_BUILD)
