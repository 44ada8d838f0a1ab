# Thin driver around CMake: `make run` starts the program, `make test` runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Any CMake generator, e.g. GENERATOR="Ninja Multi-Config"; empty: CMake's default.
GENERATOR ?=
# make install PREFIX=<dir>: a portable program folder in <dir>. Without PREFIX: a user install, the
# program folder in ~/.local/opt/quorvel and the menu entry in ~/.local/share.
PREFIX ?=
USER_PREFIX ?= $(HOME)/.local

PORTABLE_LAYOUT = -DQUORVEL_INSTALL_PROGRAM_DIR=. -DQUORVEL_INSTALL_DATA_DIR=share
USER_LAYOUT = -DQUORVEL_INSTALL_PROGRAM_DIR=opt/quorvel -DQUORVEL_INSTALL_DATA_DIR=share
LAYOUT_FLAGS = $(PORTABLE_LAYOUT)

.PHONY: deps configure build program run test bench install clean format format-check windows-check windows-test windows-dist

deps:
	@bash scripts/install-deps.sh $(DEPS_FLAGS)

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(if $(GENERATOR),-G "$(GENERATOR)") -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		$(LAYOUT_FLAGS) $(CMAKE_FLAGS) >/dev/null

# Everything: the program, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --config $(BUILD_TYPE)

# The program and its folder alone (bin/ with the White sheet and the icon), without the tests.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --config $(BUILD_TYPE) --target quorvel

run: DEPS_FLAGS = --run
run: program
	cd $(BUILD_DIR)/bin && ./quorvel

# Each test also leaves its report in $(BUILD_DIR)/test-logs/, cleared first so that it holds this
# run's alone (scripts/check-skips.sh reads the skips there).
test: build
	@rm -f $(BUILD_DIR)/test-logs/*.txt
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -C $(BUILD_TYPE)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

install: LAYOUT_FLAGS = $(if $(PREFIX),$(PORTABLE_LAYOUT),$(USER_LAYOUT))
install: build
	cmake --install $(BUILD_DIR) --config $(BUILD_TYPE) --prefix "$(if $(PREFIX),$(PREFIX),$(USER_PREFIX))"

# Removes the build but keeps the data files a `make run` left in the program folder.
clean:
	@bash scripts/clean-build.sh $(BUILD_DIR)

format:
	@bash scripts/format.sh

format-check:
	@bash scripts/format.sh --check

windows-check:
	@bash scripts/windows-syntax-check.sh

# Cross-built for Windows (Qt for Windows is built once into ~/.cache/quorvel) and run under Wine.
windows-test:
	@bash scripts/windows/run-tests.sh

windows-dist:
	@bash scripts/windows/dist.sh
