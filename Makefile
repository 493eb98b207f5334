# Thin front over CMake: `make demo` builds volpex and translates an example,
# `make test` builds everything and runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all build demo test asan fuzz package clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOLPEX_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	cd $(BUILD) && ./volpex ../examples/demo.bas -l -odemo.out.bas
	@echo; echo "--- $(BUILD)/demo.out.bas ---"; cat $(BUILD)/demo.out.bas

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVOLPEX_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The Debian package (CPack): build/volpex_VERSION_ARCH.deb
package: build
	cmake --build $(BUILD) --target package

# The libFuzzer target (clang): FUZZ_SECONDS bounds the run (default 5 minutes).
FUZZ_SECONDS ?= 300
fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
