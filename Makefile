# Set-up and everyday commands; the build tree lives in build/.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build run test bench clean test-sanitize fuzz windows dist test-windows

all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, quietly: its build log is shown only when the build
# fails.  Missing packages are installed first (tools/install-deps.sh).
run:
	@tools/install-deps.sh build
	@mkdir -p $(BUILD_DIR)
	@{ cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release && \
	   cmake --build $(BUILD_DIR) --target varnel -j $(JOBS); } > $(BUILD_DIR)/make-run.log 2>&1 || \
	 { cat $(BUILD_DIR)/make-run.log; exit 1; }
	./$(BUILD_DIR)/varnel -c examples/VarnelC.cfg output_encoding utf8 export_html $(BUILD_DIR)/plan.html

test:
	@tools/install-deps.sh test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The Windows program, cross compiled with mingw-w64 into build-windows/
# (the cross compiler is installed first when it is missing); make dist
# packs it for players, make test-windows runs the tests under wine.
WINDOWS_DIR := build-windows

windows:
	@tools/install-deps.sh windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_DIR) --target varnel -j $(JOBS)

dist: windows
	packaging/windows/dist.sh $(WINDOWS_DIR)

test-windows:
	tests/windows/run.sh

# Benchmarks in a tree of their own (build-bench/): evaluation, then whole
# searches (the default run and the scaling in the population); with
# CALLGRIND=1 also the default run's instruction count (takes minutes).
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON -DVARNEL_TESTS=OFF
	cmake --build build-bench --target bench_eval varnel -j $(JOBS)
	./build-bench/bench/bench_eval --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/search.sh ./build-bench/varnel

# Reliability (docs/reliability.md): the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, and the
# AFL++ fuzz targets, FUZZ_SECONDS seconds each, in build-fuzz/.
FUZZ_SECONDS ?= 60

test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh
