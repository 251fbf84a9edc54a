# Quillory: `make run` builds and starts the program, `make test` builds and runs the test suite.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local

.PHONY: all deps configure build run test bench install clean asan-test drive writers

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

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its
# own; any report fails its test. What system libraries leak on their own is suppressed, by the
# library function that made it, in tests/lsan.supp. Every allocation's stack is unwound in full
# (fast_unwind_on_malloc=0): fontconfig and GLib have no frame pointers, and a stack cut at their
# first frame could not tell their own leaks from the program's.
ASAN_BUILD ?= build-asan
SANITIZER_ENV := \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

asan-test: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_SANITIZE=ON \
	    $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen \
	    ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# A seeded random drive of the whole program (tests/drive): SEED replays a run (a random one
# when not given; the drive prints it), ACTIONS and FAMILIES (up to 20000) set its size,
# DRIVE_DATA where its generated fonts are kept and reused (a relative folder is taken from
# here), and DRIVE_ARGS passes more options (--seconds, --timeout, --hold-ms, --no-system-fonts,
# --no-folder-10000, --no-leases, --no-exchange, --keep, --verbose, --keep-going). SANITIZE=1
# drives the sanitized build (build-asan, as asan-test makes it); the generated fonts are shared
# with build/.
ACTIONS ?= 1000
FAMILIES ?= 500
DRIVE_DATA := $(CURDIR)/$(BUILD)/drive-data
ifeq ($(SANITIZE),1)
drive: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_SANITIZE=ON \
	    $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target quillory_drive
	$(SANITIZER_ENV) ./$(ASAN_BUILD)/quillory_drive --data $(DRIVE_DATA) $(if $(SEED),--seed $(SEED)) \
	    --actions $(ACTIONS) --families $(FAMILIES) $(DRIVE_ARGS)
else
drive: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory_drive
	./$(BUILD)/quillory_drive --data $(DRIVE_DATA) $(if $(SEED),--seed $(SEED)) --actions $(ACTIONS) \
	    --families $(FAMILIES) $(DRIVE_ARGS)
endif

# The writer fuzzer (tests/fuzz): outside writers of every kind and Quillory copies edit the same
# groups at once, and each run is checked against the group file protocol. SEED replays a run (a
# random one when not given; the fuzzer prints it), OPS sets each writer's operations, and ARGS
# passes more options (--runs, --writers, --copies, --seconds, --kinds, --slow, --no-leases,
# --no-exchange, --fuse, --near-limit, --no-near-limit, --fault, --keep, --verbose).
OPS ?= 100
writers: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory_writerfuzz
	./$(BUILD)/quillory_writerfuzz $(if $(SEED),--seed $(SEED)) --ops $(OPS) $(ARGS)

install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillory_bench
	./$(BUILD)/bench/quillory_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD)
