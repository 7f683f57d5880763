# Set-up and everyday commands; the build tree lives in build/.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build program run serve test bench quality clean test-sanitize test-tsan test-differential fuzz windows dist test-windows

all: build

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone, quietly: its build log is shown only when the build
# fails.  Missing packages are installed first (tools/install-deps.sh).
program:
	@tools/install-deps.sh build
	@mkdir -p $(BUILD_DIR)
	@{ cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release && \
	   cmake --build $(BUILD_DIR) --target varnel -j $(JOBS); } > $(BUILD_DIR)/make-run.log 2>&1 || \
	 { cat $(BUILD_DIR)/make-run.log; exit 1; }

run: program
	./$(BUILD_DIR)/varnel -c examples/VarnelC.cfg output_encoding utf8 export_html $(BUILD_DIR)/plan.html

# The planner's page: open the address it prints; Ctrl-C ends it.
PORT ?= 8765
serve: program
	./$(BUILD_DIR)/varnel --serve $(PORT)

test:
	@tools/install-deps.sh test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The evaluator held to the plain rules over random settings and plans for
# DIFFERENTIAL_SECONDS seconds (make test runs a few thousand plans); the
# seed is printed, and VARNEL_DIFFERENTIAL_SEED=N repeats a run.
DIFFERENTIAL_SECONDS ?= 30
test-differential:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target test_unit
	VARNEL_DIFFERENTIAL_SECONDS=$(DIFFERENTIAL_SECONDS) ./$(BUILD_DIR)/tests/test_unit --gtest_filter='Differential.*'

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

# Benchmarks in a tree of their own (build-bench/): evaluation, whole
# searches (the empty settings file and the scaling in the population; with
# CALLGRIND=1 also the instruction count, which takes minutes), the literal
# reading, built from git, against the thread counts (RUNS runs each, 5 by
# default; about ten minutes), the page's server under load
# (bench/page_load.cpp), start-up time and memory against the program
# that loaded the HTTP library's shared library (bench/startup.sh), then
# what a terminal window costs a search (bench/console.sh; the Windows
# program's console under wine too, once make windows has built it).
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON -DVARNEL_TESTS=OFF
	cmake --build build-bench --target bench_eval page_load startup_cost varnel -j $(JOBS)
	./build-bench/bench/bench_eval --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/search.sh ./build-bench/varnel
	bash bench/threads.sh ./build-bench/varnel
	./build-bench/bench/page_load ./build-bench/varnel
	bash bench/startup.sh ./build-bench/varnel ./build-bench/bench/startup_cost
	bash bench/console.sh ./build-bench/varnel $(wildcard build-windows/varnel.exe)

# How good the plans are (docs/quality.md): six kinds of settings, SEEDS
# seeds (10) of the default run and of ga_islands 4 with opt_polish_deep 1
# at the same wall time on THREADS threads (4), against the best plan the
# script knows; about ten minutes where 4 cores are free.
quality:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVARNEL_BENCH=ON -DVARNEL_TESTS=OFF
	cmake --build build-bench --target varnel -j $(JOBS)
	python3 bench/quality.py ./build-bench/varnel

# Reliability (docs/reliability.md): the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, and the
# AFL++ fuzz targets, FUZZ_SECONDS seconds each, in build-fuzz/.
FUZZ_SECONDS ?= 60

# The sanitizer trees build the whole program again only to run the tests
# under the sanitizers: at -O1, the level the sanitizers are made for, with
# line tables only, which is all their reports need (on two processors the
# ASan/UBSan tree builds in 3.8 minutes instead of 6.8 at -O2 -g).
SANITIZER_BUILD := -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

test-sanitize:
	cmake -S . -B build-sanitize $(SANITIZER_BUILD) -DVARNEL_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# The search's threads under ThreadSanitizer, in build-tsan/: the engine
# and stop-criteria tests (the engine's run the search at 1, 2, 3 and 8
# threads themselves), the worker pool's and the threads' precision, and
# the end-to-end runs (recorded fixtures, how runs end), once per thread
# count (one worker and more workers than a small machine has
# processors), then the page's server (its connection threads, the
# search's thread, its event streams, trickling connections).  Any report
# fails the run.
TSAN_THREADS ?= 2 4
TSAN_TESTS := Engine|Stop|Lineage|RecordedRun|RunEnd|Workers|ThreadPrecision
TSAN_OPTS := TSAN_OPTIONS="halt_on_error=1 exitcode=66"

test-tsan:
	cmake -S . -B build-tsan $(SANITIZER_BUILD) -DVARNEL_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target varnel test_engine test_run test_front test_reliability test_web
	cd build-tsan && for threads in $(TSAN_THREADS); do \
	    VARNEL_TEST_THREADS=$$threads $(TSAN_OPTS) ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)' || exit 1; \
	done
	cd build-tsan && $(TSAN_OPTS) ctest --output-on-failure -j $(JOBS) -R 'WebServerTest|ServeCommand|PageServerBounds'
