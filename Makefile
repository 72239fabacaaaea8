# The two commands of the README: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The sanitizer builds keep line tables only: enough for every report's stack, a third of the disk.
DEBUG_LINES := -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
# DISCARD=1 (CI): a build made once and thrown away keeps on disk only what its later stages read: a test
# executable's objects and precompiled header go once it is linked, in the ThreadSanitizer and g++ builds
# every precompiled header once its target is built, and `make fuzz` deletes each fuzz target after its run.
DISCARD ?=
DISCARDING := $(if $(DISCARD),ON,OFF)
# WERROR=1 (CI): a compiler warning from the project's sources fails the build.
WERROR ?=
WERRORING := -DPELTO_WERROR=$(if $(WERROR),ON,OFF)

.PHONY: all deps run test tsan bench fuzz format build-release build-test configure-test run-tests tsan-build tsan-tests gcc-check

all: build-release

deps:
	@scripts/install-deps.sh

build-release: deps
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DPELTO_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build-release
	@$(RELEASE_DIR)/apps/brendosta-cli/brendosta-cli info examples/sample.pelto

# The sanitised build, with clang: AddressSanitizer and UBSan, and the fuzzer's coverage in every object, so
# that the fuzz targets (make fuzz) link the very objects the tests ran: one compile serves both.
TEST_CONFIG := CC=clang CXX=clang++ cmake -S . -B $(TEST_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	$(DEBUG_LINES) -DPELTO_FUZZ=ON -DPELTO_BENCH=OFF -DPELTO_DISCARD_TEST_OBJECTS=$(DISCARDING) $(WERRORING)

configure-test: deps
	@$(TEST_CONFIG) > /dev/null

build-test: configure-test
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test run-tests

# A test that runs past TEST_TIMEOUT seconds fails, with its output, instead of holding up the run; no
# test reads the runner's standard input (a CI runner's is a pipe that never ends); the GUI tests share
# the displays of cmake/test-resources.json. The tests get a temporary folder of their own (TMPDIR),
# which must be empty when they end: whatever a test left there is listed and fails the run.
# CTEST_ARGS picks tests (`CTEST_ARGS="-R '^brendosta\.'"`).
TEST_TIMEOUT ?= 300
CTEST_ARGS ?=
run-tests:
	@tmp=$$(mktemp -d "$${TMPDIR:-/tmp}/pelto-tests-XXXXXX") || exit 1; \
	status=0; \
	( cd $(TEST_DIR) && TMPDIR="$$tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) \
		--resource-spec-file $(CURDIR)/cmake/test-resources.json $(CTEST_ARGS) < /dev/null ) || status=$$?; \
	if [ -n "$$(ls -A "$$tmp")" ]; then \
		echo "run-tests: the tests left these behind in their temporary folder:" >&2; \
		find "$$tmp" -mindepth 1 -maxdepth 2 -printf '  %P\n' | sort | head -n 200 >&2; \
		[ $$status -ne 0 ] || status=1; \
	fi; \
	rm -rf "$$tmp"; \
	exit $$status

# The test executables whose code or tests run threads, built with ThreadSanitizer (build/tsan) and run
# whole: a data race, a lock-order inversion or a thread left running fails the run.
TSAN_DIR := build/tsan
TSAN_MODULES := base model text format render engine mcp collab-net
EMPTY :=
SPACE := $(EMPTY) $(EMPTY)
TSAN_PATTERN := ^($(subst $(SPACE),|,$(TSAN_MODULES)))\.
tsan: tsan-build tsan-tests

tsan-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(TSAN_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug $(DEBUG_LINES) \
		-DPELTO_TSAN=ON -DPELTO_BENCH=OFF -DPELTO_DISCARD_TEST_OBJECTS=$(DISCARDING) \
		-DPELTO_DISCARD_PCH=$(DISCARDING) > /dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target $(patsubst %,pelto_%_tests,$(TSAN_MODULES)) \
		pelto_collab-net_network_tests

tsan-tests:
	@cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) -R '$(TSAN_PATTERN)' < /dev/null

# g++, the compiler users build with, over every source of the release targets, unoptimised: what g++
# refuses and clang takes is found here before a user's `make run` meets it. Every object is compiled, but
# only the two programs are linked, one at a time, with lld: a link is the same with either compiler, and
# sixty bfd links at once beside the fuzz targets ran a CI machine out of memory. The libraries compile as
# unity batches (each header, template and inline function once a batch, not once a source: half the
# time), in rounds that keep apart the sources defining one file-local name (cmake/unity-rounds.txt); the
# benchmarks, which nothing here links, to syntax only. The test build still compiles every source on its own, with clang.
GCC_CHECK_DIR := build/gcc-check
GCC_CHECK_PROGRAMS := apps/brendosta/brendosta apps/brendosta-cli/brendosta-cli
# GCC_CHECK_LOAD=N: start no compile while the load average is above N (CI runs it beside other stages).
GCC_CHECK_LOAD ?=
GCC_CHECK_BATCH ?= 16
gcc-check: deps
	@CC=gcc CXX=g++ cmake -S . -B $(GCC_CHECK_DIR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 -DPELTO_TESTS=OFF \
		-DCMAKE_JOB_POOLS=link=1 -DCMAKE_JOB_POOL_LINK=link -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
		-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=$(GCC_CHECK_BATCH) -DPELTO_BENCH_SYNTAX_ONLY=ON $(WERRORING) \
		-DPELTO_DISCARD_PCH=$(DISCARDING) > /dev/null
	@ninja -C $(GCC_CHECK_DIR) -t targets all | sed -n 's/^\([^:]*\.o\): C[A-Z]*_COMPILER_.*/\1/p' \
		> $(GCC_CHECK_DIR)/objects.txt
	@test -s $(GCC_CHECK_DIR)/objects.txt
	@xargs -a $(GCC_CHECK_DIR)/objects.txt ninja -C $(GCC_CHECK_DIR) -j $(JOBS) \
		$(if $(GCC_CHECK_LOAD),-l $(GCC_CHECK_LOAD)) $(GCC_CHECK_PROGRAMS)
	@$(GCC_CHECK_DIR)/apps/brendosta-cli/brendosta-cli info examples/sample.pelto > /dev/null

bench: build-release
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.05 || exit 1; done

# Links the fuzz targets from the test build's objects (build/test) and runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_BUILD_DIR=$(TEST_DIR) FUZZ_DISCARD=$(DISCARD) scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	@git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i
