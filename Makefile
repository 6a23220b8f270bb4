# The README's commands. Each installs what it needs first.
BUILD := build
JOBS := $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= $(HOME)/.local

.PHONY: run test build deps bench test-sanitize fuzz install uninstall format lint

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/tessavond

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS)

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
