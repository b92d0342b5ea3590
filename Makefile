# The two everyday commands: `make run` and `make test`; `make bench` for the benchmarks,
# `make fuzz` (FUZZ_SECONDS per target, FUZZ_JOBS targets at a time) and `make fuzz-replay`.
JOBS ?= $(shell nproc)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: run test bench fuzz fuzz-replay deps build-release build-test clean

deps:
	@./scripts/install-deps.sh

build-release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build-release
	@./scripts/run.sh build/release

build-test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target quillet_bench
	./build/bench/bench/quillet_bench --benchmark_counters_tabular=true

fuzz: deps
	JOBS=$(JOBS) FUZZ_JOBS=$(FUZZ_JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-replay: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh --replay

clean:
	rm -rf build
