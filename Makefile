# Set-up and the two everyday commands. Run as root to install missing
# Debian packages; otherwise the needed apt-get line is printed.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
            libbenchmark-dev libncurses-dev libvterm-dev libsdl2-dev libpng-dev console-data hershey-fonts-data luit clang-tidy \
            faketime socat clang python3 strace tmux telnet picocom xvfb valgrind \
            libboost-dev libssl-dev openssl

.PHONY: deps build run test sanitize bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run: sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi
	@web/deps.sh  # rezadi-web's browser terminal and the browser of its tests

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_EXTRA) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples/bbs/door && $(CURDIR)/$(BUILD)/tools/rezadi --drive=C:$(CURDIR)/examples/bbs REZADI.CFG LOCAL

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_EXTRA=-DREZADI_SANITIZE=ON

# Release, in a directory of its own so the everyday build is never rebuilt.
bench: deps
	BUILD=$(BENCH_BUILD) tests/bench/run

clean:
	rm -rf build build-asan build-bench
