# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test setup build-dev build-release build-fuzz build-windows test-windows format format-check bench fuzz
.PHONY: windows-deps windows windows-installer test-windows-program
.PHONY: build-no-tests build-tsan test-tsan

JOBS ?= $(shell nproc)

setup:
	@scripts/setup

build-dev: setup
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

build-release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# A packager's build: the release preset without the tests (configured and
# built only, so that it keeps working).
build-no-tests: setup
	cmake --preset release -B build/no-tests -DBUILD_TESTING=OFF
	cmake --build build/no-tests -j $(JOBS)

# The tests of the threaded parts under ThreadSanitizer (the fork test left
# out: ThreadSanitizer can't follow a fork with threads running).
build-tsan: setup
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)

test-tsan: build-tsan
	ctest --preset tsan

# The format check, the dev tests, then each fuzz target briefly (with its
# regression inputs), the build without tests, the threaded parts under
# ThreadSanitizer, then the Windows builds' tests.
test: format-check build-dev build-fuzz build-no-tests
	ctest --preset dev -j $(JOBS)
	ctest --preset fuzz
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-windows
	$(MAKE) --no-print-directory test-windows-program

# The core cross-compiled for Windows (MinGW-w64) with a compile check of every
# other Qt-free source and the CLI; its tests run under Wine (docs/windows.md).
build-windows: setup
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test-windows: build-windows
	ctest --preset windows -j $(JOBS)

# The libraries of the whole Windows program, from Debian's sources, in a
# cache outside the checkout (up to half an hour the first time, then nothing).
windows-deps: setup
	JOBS=$(JOBS) scripts/windows-deps

# The whole program for Windows and its folder, build/windows-program/Orvanel.
# When the libraries' folder changes, nothing found in the old one is kept.
windows: windows-deps
	deps="$$(scripts/windows-deps --prefix)"; \
	  grep -qsxF "ORVANEL_WINDOWS_DEPS:UNINITIALIZED=$$deps" build/windows-program/CMakeCache.txt || fresh=--fresh; \
	  ORVANEL_WINDOWS_DEPS="$$deps" cmake --preset windows-program $$fresh
	cmake --build --preset windows-program -j $(JOBS)

# build/windows-program/Orvanel-<version>-setup.exe
windows-installer: windows
	cmake --build --preset windows-program --target orvanel_windows_installer

# Under Wine: the CLI against the Linux build's, the window, the installer.
test-windows-program: windows-installer build-dev
	ctest --preset windows-program

# Each fuzz target for a minute (FUZZ_SECONDS to change it).
FUZZ_SECONDS ?= 60
fuzz: build-fuzz
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

run: build-release
	./build/release/app/orvanel

# The .deb, from the release build, in build/release.
.PHONY: package
package: build-release
	cmake --build --preset release --target package

bench: build-release
	./build/release/bench/orvanel_match_bench
	./build/release/bench/orvanel_index_bench
	./build/release/bench/orvanel_rank_bench
	./build/release/bench/orvanel_search_table_bench
	./build/release/bench/orvanel_muhurta_bench
	./build/release/bench/orvanel_import_bench
	./build/release/bench/orvanel_scale_bench

# The C++ sources that `make format` formats and `make test` checks: one list
# for both, so that what passes the check is what formatting leaves.
FORMAT_DIRS := $(wildcard base atlas chart match index drawing rank muhurta import report app cli bench fuzz testing tools)
FORMAT_FILES = find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -type f -print0

format:
	$(FORMAT_FILES) | xargs -0 -r clang-format -i

format-check: setup
	$(FORMAT_FILES) | xargs -0 -r clang-format --dry-run -Werror
