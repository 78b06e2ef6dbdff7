# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: run test test-sanitize bench fuzz deps configure build

# Started from its own folder, as a file manager starts it, so pictures are written and
# filed beside the program.
run: build
	cd $(BUILD)/app && ./uzhimchik

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUZH_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run-bench.sh $(BUILD)

# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for
# FUZZ_SECONDS; a crash fails the run and leaves its input in build-fuzz/fuzz-work/crashes/.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DUZH_FUZZ=ON -DUZH_TESTS=OFF -DUZH_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_decode fuzz_encode fuzz_stretch fuzz_text make_seeds
	./fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

deps:
	@./tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)
