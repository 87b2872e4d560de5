# Quillmarket: the two set-up commands, and the developers' extras.
#   make run    installs what is missing, builds, starts the designer
#   make test   installs what is missing, builds, runs every test
#   make bench  builds and runs the benchmarks
#   make fuzz   builds the fuzz targets with clang and runs each for 60 seconds

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/quillmarket $(ARGS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	bash scripts/bench.sh

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_GUI=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash scripts/fuzz.sh 60

clean:
	rm -rf $(BUILD) build-fuzz
