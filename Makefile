# Set-up and everyday commands; the build tree lives in build/.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build run test bench clean

all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/varnel -c examples/VarnelC.cfg output_encoding utf8

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# Evaluation benchmarks in a tree of their own (build-bench/).
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON -DVARNEL_TESTS=OFF
	cmake --build build-bench --target bench_eval -j $(JOBS)
	./build-bench/bench/bench_eval --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
