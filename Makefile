# Kantrix: the two commands of the README, and the sanitizer build of CI.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build check check-sanitize demo bench screenshots clean

all: build

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The core and its tests under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKANTRIX_SANITIZE=ON \
	  -DKANTRIX_FRONTENDS=OFF -DKANTRIX_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

demo: build
	@bash tools/demo.sh $(BUILD)

# The measuring tools and scripts of bench/, side by side with their peers; the
# figures go to standard output (BENCHMARKS.md says what each means). Never part
# of check: timings on a shared machine are no pass or fail.
bench: build
	bash tools/install-deps.sh --bench
	@bash bench/run.sh $(BUILD)

# A PNG of every dialog of the window and of the main window with each tab, on a
# real song of the shipped scripts, into $(BUILD)/screenshots.
screenshots: build
	cmake --build $(BUILD) -j $(JOBS) --target kantrix-screenshots
	mkdir -p $(BUILD)/screenshots
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$$PWD/screenshots/.config ./kantrix-screenshots screenshots

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) demo
