# Kantrix: the two commands of the README, and the sanitizer build of CI.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build check check-fast check-format format check-sanitize check-tsan fuzz demo bench screenshots clean

all: build

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests alone (ctest label "unit"): what to run while changing code.
# The slow ones (label "slow", tests/CMakeLists.txt says which) are left to make check.
check-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^unit$$'

# Fails on any C++ line not in the house style (.clang-format), naming it.
check-format: deps
	bash tools/check-format.sh

# Formats the C++ lines changed since FORMAT_BASE in the house style: by
# default what is not committed yet; FORMAT_BASE=main formats what the branch
# changed. New files are seen once they are added (git add).
FORMAT_BASE ?= HEAD
format: deps
	git clang-format --force $(FORMAT_BASE)

# The core and its tests under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKANTRIX_SANITIZE=ON \
	  -DKANTRIX_FRONTENDS=OFF -DKANTRIX_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer over the tests that run threads: playback, device switching,
# updates while playing and shut-down while playing.
TSAN_BUILD ?= build-tsan
TSAN_TESTS ?= StageWorkers|StagesOnWorkers|Playback|Player|PlayingDeviceSwitch|MidiOutputDevice|Thread\.|Timer\.|AppLifecycle|UpdateSong
check-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANTRIX_FRONTENDS=OFF -DKANTRIX_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_output test_app test_pipeline
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tools/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) -R "$(TSAN_TESTS)"

# libFuzzer targets (clang): each runs FUZZ_SECONDS on a copy of its seed corpus.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?= ProjectFile ProjectLoad ScriptInterface
fuzz: deps
	CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKANTRIX_SANITIZE=ON \
	  -DKANTRIX_FUZZ=ON -DKANTRIX_FRONTENDS=OFF -DKANTRIX_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) $(foreach t,$(FUZZ_TARGETS),--target fuzz_$(t))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/artifacts && \
	  cp tests/fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/ && \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s" && \
	  ASAN_OPTIONS=detect_leaks=0 $(FUZZ_BUILD)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=120 \
	    -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/ \
	    $(FUZZ_BUILD)/corpus/$$t > $(FUZZ_BUILD)/fuzz-$$t.log 2>&1 \
	    || { tail -50 $(FUZZ_BUILD)/fuzz-$$t.log; exit 1; }; \
	done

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
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) demo
