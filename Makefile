# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: run test setup build-dev build-release format bench

JOBS ?= $(shell nproc)

setup:
	@scripts/setup

build-dev: setup
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

build-release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: build-dev
	ctest --preset dev -j $(JOBS)

run: build-release
	./build/release/app/orvanel

bench: build-release
	./build/release/bench/orvanel_match_bench
	./build/release/bench/orvanel_index_bench

format:
	find chart match index report app cli bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs clang-format -i
