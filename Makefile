# Quillmarket: the two set-up commands, and the developers' extras.
#   make run    installs what is missing, builds the designer, starts it
#   make test   installs what is missing, builds, runs every test
#   make bench  builds and runs the benchmarks
#               (these three build with QM_WERROR: any compiler warning fails)
#   make fuzz   builds the fuzz targets with clang and runs each for 60 seconds,
#               and the measurer's thread tests under ThreadSanitizer
#   make sanitize  builds everything with AddressSanitizer and
#               UndefinedBehaviorSanitizer in build-sanitize and runs every test

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz sanitize clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only the designer and what it links, not the tests, benchmarks or qmtool.
run: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target quillmarket
	./$(BUILD)/bin/quillmarket $(ARGS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	bash scripts/bench.sh

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_GUI=OFF
	cmake --build build-fuzz -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TSAN=ON -DQM_GUI=OFF
	cmake --build build-tsan -j $(JOBS) --target test_text_measurer
	bash scripts/fuzz.sh 60

# Every finding stops the test at once. Qt WebEngine's own library deletes
# with a size that does not match what it allocated (inside Chromium, not in
# our code): the tests that run it have that one check off (tests/CMakeLists.txt).
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-fuzz build-tsan build-sanitize
