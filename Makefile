# The README's commands. Each installs what it needs first, and says in one
# line what it does; compiler output shows only its warnings and errors.
BUILD := build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= $(HOME)/.local
# Extra arguments for ctest, e.g. CTEST_ARGS="-LE setup" to leave out the set-up test.
CTEST_ARGS ?=
MAKEFLAGS += --no-print-directory

.PHONY: run test test-setup build deps bench test-sanitize fuzz install uninstall deb dist format lint

deps:
	@scripts/install-deps

# The build lists the tests by starting them, and Qt warns at start-up when
# there is no runtime folder, as for root without a desktop session.
build: deps
	@echo "build: building in $(BUILD)/"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF >/dev/null
	@mkdir -p -m 0700 $(BUILD)/runtime
	@XDG_RUNTIME_DIR="$${XDG_RUNTIME_DIR:-$(CURDIR)/$(BUILD)/runtime}" cmake --build $(BUILD) -j $(JOBS)

run: build
	@echo "run: starting the game"
	@$(BUILD)/tessavond

# ctest shows no output of a skipped test, so the reasons skipped tests give
# are repeated after it, and so is every input a test gave again, with the
# test's name.
ctest = cd $(BUILD) && status=0 && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
	ctest --output-on-failure --progress -j $(JOBS) $(1) || status=$$?; \
	grep -hs '^skipped: ' Testing/Temporary/LastTest.log | sed 's/^/test: /'; \
	awk '/^[0-9]+\/[0-9]+ Test: / { name = $$3 } /^retry: / { print "test: " name ": " $$0 }' \
		Testing/Temporary/LastTest.log 2>/dev/null; \
	exit $$status

test: build
	@echo "test: running the tests"
	@$(call ctest,$(CTEST_ARGS))

test-setup: build
	@scripts/install-deps debootstrap diffoscope-minimal
	@echo "test-setup: running the set-up and package tests"
	@$(call ctest,-L setup)

bench: deps
	@scripts/bench

test-sanitize: deps
	@scripts/test-sanitize

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

install: build
	@PREFIX="$(PREFIX)" scripts/install $(BUILD)

# The Debian package, in this folder: tessavond_<version>_<arch>.deb.
deb: deps
	@scripts/deb

# The source tarball of the last commit, in this folder: tessavond-<version>.tar.gz.
dist:
	@scripts/dist

uninstall:
	@PREFIX="$(PREFIX)" scripts/uninstall

format: deps
	@scripts/format

lint: build
	@scripts/lint $(BUILD)
