# Quillory: `make run` builds and starts the program, `make test` builds and runs the test suite.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local

.PHONY: all deps configure build run test bench install clean

all: build

deps:
	@bash scripts/install-deps.sh

# A compiler cache, where the machine has one, serves rebuilds and other checkouts.
CCACHE := $(shell command -v ccache 2>/dev/null)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program: the test programs are built by `make test`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory
	./$(BUILD)/quillory

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory_bench
	./$(BUILD)/bench/quillory_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)
