# Vireo: `make run` runs an application, `make test` runs every test.
# Both first install what is missing (scripts/setup) and build.

APP ?= examples/hello
JOBS ?= $(shell nproc)
SANITIZE ?= 0
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DVIREO_SANITIZE=ON
else
BUILD ?= build
endif

# A compiler cache, when one is installed, shares objects between checkouts.
ifneq ($(shell command -v ccache 2>/dev/null),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
endif

FORMAT_FILES = $(shell git ls-files '*.cc' '*.h' 2>/dev/null)

.PHONY: setup configure build run test format-check floor-check format bench bench-setup fuzz clean

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/vireo $(APP)

format-check: setup
	@clang-format --dry-run --Werror $(FORMAT_FILES)

floor-check:
	@scripts/check-floors

format:
	@clang-format -i $(FORMAT_FILES)

test: format-check floor-check build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The image benchmark compares with Pillow, installed only for benchmarks.
bench-setup:
	@VIREO_SETUP_BENCH=1 scripts/setup

bench: bench-setup build
	@for b in $(BUILD)/bench/*_benchmark; do $$b; done

# clang-16 and libFuzzer are installed only when asked for here.
fuzz:
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
