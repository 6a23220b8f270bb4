# The README's commands. Each installs what it needs first, and says in one
# line what it does; compiler output shows only its warnings and errors.
BUILD := build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= $(HOME)/.local
# Extra arguments for ctest, e.g. CTEST_ARGS="-LE setup" to leave out the set-up test.
CTEST_ARGS ?=
MAKEFLAGS += --no-print-directory

.PHONY: run test test-setup build deps bench test-sanitize fuzz install uninstall format lint

deps:
	@scripts/install-deps

build: deps
	@echo "build: building in $(BUILD)/"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# With no display the game cannot open its window: say how to play without one.
run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}$${QT_QPA_PLATFORM:-}" ]; then \
		echo "run: there is no display; to play on a virtual X server, run: xvfb-run -a ./play"; \
		exit 1; \
	fi
	@echo "run: starting the game"
	@$(BUILD)/tessavond

# ctest shows no output of a skipped test, so the reasons skipped tests give
# are repeated after it.
test: build
	@echo "test: running the tests"
	@cd $(BUILD) && status=0 && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure --progress -j $(JOBS) $(CTEST_ARGS) || status=$$?; \
		grep -hs '^skipped: ' Testing/Temporary/LastTest.log | sed 's/^/test: /'; \
		exit $$status

test-setup: build
	@scripts/install-deps debootstrap
	@$(MAKE) test CTEST_ARGS="-L setup"

bench: deps
	@scripts/bench

test-sanitize: deps
	@scripts/test-sanitize

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

install: build
	@PREFIX="$(PREFIX)" scripts/install $(BUILD)

uninstall:
	@PREFIX="$(PREFIX)" scripts/uninstall

format: deps
	@scripts/format

lint: build
	@scripts/lint $(BUILD)
