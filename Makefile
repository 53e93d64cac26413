# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test setup build-dev build-release build-fuzz format bench fuzz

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

# The dev tests, then each fuzz target briefly (with its kept regression inputs).
test: build-dev build-fuzz
	ctest --preset dev -j $(JOBS)
	ctest --preset fuzz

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

format:
	find base chart match index rank report app cli bench fuzz testing -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs clang-format -i
