# Vireo: `make run` runs an application, `make test` runs every test.
# Both first install what is missing (scripts/setup) and build.

APP ?= examples/hello
JOBS ?= $(shell nproc)
SANITIZE ?= 0

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
CMAKE_FLAGS += -DVIREO_SANITIZE=ON
else
BUILD ?= build
endif

FORMAT_FILES = $(shell git ls-files '*.cc' '*.h' 2>/dev/null)

.PHONY: setup configure build run test format-check floor-check format bench fuzz clean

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

bench: build
	@for b in $(BUILD)/bench/*_benchmark; do $$b; done

clean:
	rm -rf $(BUILD)
