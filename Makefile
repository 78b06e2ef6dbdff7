# The two everyday commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
THREAD_BUILD ?= build-thread
FUZZ_BUILD ?= build-fuzz
PACKAGE_DIR ?= build-package
FUZZ_SECONDS ?= 300
# ON turns every compiler warning into an error, as CI builds.
WERROR ?= OFF

.PHONY: run test test-sanitize test-thread test-package package bench fuzz deps configure build

# Started from its own folder, as a file manager starts it, so pictures are written and
# filed beside the program.
run: build
	cd $(BUILD)/app && ./uzhimchik

# A test that skips or does not run fails the target, like one that fails.
test: build
	./tools/run-ctest.sh $(BUILD) -j $(JOBS)

# The tests of peak memory (the drop table's drops, streamed outputs and running out of
# address space, and a batch's cap on what is decoded ahead) run in the normal pass only:
# AddressSanitizer's shadow memory and quarantine multiply what a drop holds, and its
# allocator ends the process where the program would get bad_alloc.
SANITIZE_EXCLUDED = ^(DropTableTest\.(EveryKindOfFileUsersDropIsFiledOrRefusedWithinItsMemory|LargeOutputsStreamIntoTheirFileWithinTheBudget|RunningOutOfAddressSpace)|BatchTest\.ABatchOfLargePicturesStaysWithinTheCapOfWhatRunsAhead)$$

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUZH_SANITIZE=ON \
	    -DUZH_WERROR=$(WERROR)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-suppressions.txt \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ./tools/run-ctest.sh $(SANITIZE_BUILD) -j $(JOBS) -E '$(SANITIZE_EXCLUDED)'

# The tests of the code that runs on several threads (label "threads"), under
# ThreadSanitizer; only their programs are built.
test-thread: deps
	cmake -S . -B $(THREAD_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DUZH_THREAD_SANITIZE=ON -DUZH_BENCH=OFF -DUZH_WERROR=$(WERROR)
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target thread_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ./tools/run-ctest.sh $(THREAD_BUILD) -j $(JOBS) -L threads

# The Debian package, built by dpkg-buildpackage from a copy of the tree, into build-package/.
package: deps
	./tools/build-package.sh $(PACKAGE_DIR) $(JOBS)

# Installs the package, runs it as root and as a normal user, and purges it (as root).
test-package: package
	$(if $(filter 0,$(shell id -u)),,sudo) ./tests/package/check-package.sh $(PACKAGE_DIR)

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
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DUZH_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)
