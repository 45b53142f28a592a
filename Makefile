# The two commands of the README, plus the benchmark and fuzzing runs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-asan test test-unit run bench fuzz fuzz-build fuzz-seeds clean

all: build

deps:
	@bash scripts/install-deps.sh

# Everything of the normal build: the program folder, every test suite and
# every benchmark.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON -DKESTRIN_GUI=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Each fuzz target over its seeds, then every suite of the normal build
# (window tests under Xvfb) and one short run of every benchmark, then the
# unit and simulator suites again under AddressSanitizer and UBSan.
test: build build-asan
	@$(MAKE) --no-print-directory fuzz-seeds
	ctest --test-dir $(BUILD) --output-on-failure --timeout 900 -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure --timeout 900 -j $(JOBS)

# Only what it starts: the program, the simulated panel, the image compiler
# and the program folder.
run: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target kestrin_program
	@bash scripts/run.sh $(BUILD)

# Only the benchmarks are built, then run; each program ends with one plain
# line per figure saying where it stands against its anchor.
bench: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target kestrin_benchmarks
	@# The window benchmarks each on an X server of their own.
	@for b in $(BUILD)/bench/bench_*; do \
		[ -x "$$b" ] || exit 1; \
		case $$(basename $$b) in \
			bench_gui_*) xvfb-run -a -s "-screen 0 1280x1024x24" "$$b" || exit 1 ;; \
			*) "$$b" || exit 1 ;; \
		esac; \
	done

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKESTRIN_FUZZ=ON -DKESTRIN_GUI=OFF -DKESTRIN_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kestrin_fuzzers

# The fuzz targets built (where clang is present) and run once over their
# seeds, fuzz/corpus/<name> (no mutation): a target that no longer builds, or
# a seed that crashes, fails the test run. Each seed is named by its absolute
# path and run on its own (some targets work in a folder of their own), and
# the run is failed unless the target says it executed every file of the
# folder. A README there (the sample models' folder has one) is no seed.
fuzz-seeds:
	@if ! command -v clang++ >/dev/null 2>&1; then \
		echo "No clang++: the fuzz targets are not built."; exit 0; \
	fi; \
	$(MAKE) --no-print-directory fuzz-build || exit 1; \
	for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
		[ -x "$$f" ] || continue; \
		name=$$(basename $$f); folder=fuzz/corpus/$${name#fuzz_}; log=$(FUZZ_BUILD)/$$name-seeds.log; \
		seeds=$$([ -d "$$folder" ] && find -L "$(CURDIR)/$$folder" -type f ! -name 'README*' | sort); \
		count=$$(printf '%s' "$$seeds" | grep -c .); \
		if [ "$$count" -eq 0 ]; then \
			"$$f" -runs=0 -timeout=5 >$$log 2>&1 || { cat $$log; echo "$$name failed on the empty input"; exit 1; }; \
			echo "$$name: no seeds ($$folder), the empty input passed"; continue; \
		fi; \
		if ! printf '%s\n' "$$seeds" | xargs -d '\n' "$$f" -timeout=5 >$$log 2>&1; then \
			cat $$log; echo "$$name failed over its seeds"; exit 1; \
		fi; \
		executed=$$(grep -c '^Executed ' $$log); \
		if [ "$$executed" -ne "$$count" ]; then \
			cat $$log; echo "$$name ran $$executed of the $$count seeds in $$folder"; exit 1; \
		fi; \
		echo "$$name: $$executed of $$count seeds in $$folder run, passed"; \
	done

fuzz: fuzz-build
	@# Absolute paths: some targets work in a folder of their own.
	@top=$(CURDIR); for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
		name=$$(basename $$f | sed 's/^fuzz_//'); \
		found=$$top/$(FUZZ_BUILD)/corpus-$$name; seeds=$$top/fuzz/corpus/$$name; \
		mkdir -p $$seeds $$found $$top/fuzz/artifacts; \
		echo "== $$name ($(FUZZ_SECONDS) s)"; \
		$$top/$$f -max_total_time=$(FUZZ_SECONDS) -timeout=5 -artifact_prefix=$$top/fuzz/artifacts/ \
			$$found $$seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
