# The two everyday commands: `make run` and `make test`; `make bench` for the benchmarks,
# `make fuzz` (FUZZ_SECONDS per target, FUZZ_JOBS targets at a time).
# `make format` formats the sources; `make check` runs the quick checks CI runs before the tests;
# `make tidy` runs clang-tidy (minutes; not in CI).
# JOBS: compile jobs of every build, and the ctest entries `make test` runs at a time.
JOBS ?= $(shell nproc)
# Ninja when present, handed to CMake in the environment rather than as -G: CMake takes it only
# for a build folder it makes and keeps the generator of one that exists, whoever configured it
# (scripts/tidy.sh configures build/test too, and ninja may come with the first `make deps`).
ifeq ($(origin CMAKE_GENERATOR),undefined)
  ifneq ($(shell command -v ninja),)
    export CMAKE_GENERATOR := Ninja
  endif
endif

FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

.PHONY: run test bench launcher fuzz deps build-release build-test clean format check tidy

deps:
	@./scripts/install-deps.sh

build-release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# Without a display it stops before installing or building anything. Said before the build, so
# a first build's wait is expected.
run:
	@./scripts/run.sh --check-display
	@[ -x build/release/shell/QuilletClient ] || echo "make run: building the client once; the first build takes about ten minutes on four cores."
	@$(MAKE) --no-print-directory build-release
	@./scripts/run.sh build/release

# The setup launcher with the client's installer inside (not part of the default build).
launcher: build-release
	cmake --build build/release -j $(JOBS) --target quillet_org_setup
	@echo "launcher: build/release/launcher/quillet_org_setup"

# The test build is optimised as the client is (RelWithDebInfo), so a warning that only the
# optimiser finds fails it too; with the sanitizers, warnings as errors and Qt's assertions.
build-test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target quillet_bench QuilletClient quillet_start_watch quillet_bare_window quillet_box_bench \
	  quillet-installer
	. bench/environment.sh && clean_env ./build/bench/bench/quillet_bench --benchmark_counters_tabular=true
	./bench/start.sh build/bench
	./bench/boxes.sh build/bench
	./bench/installer.sh build/bench

fuzz: deps
	JOBS=$(JOBS) FUZZ_JOBS=$(FUZZ_JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

format: deps
	@./scripts/format.sh

check: deps
	@python3 scripts/check_layers.py
	@./scripts/format.sh --check

# scripts/tidy.sh installs what is missing itself, clang-tidy with it.
tidy:
	@JOBS=$(JOBS) ./scripts/tidy.sh

clean:
	rm -rf build
