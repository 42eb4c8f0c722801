# make play   installs what is missing, builds, starts the game
# make check  installs what is missing, builds, runs every test
# make install [PREFIX=/usr/local] [DESTDIR=...]  builds, then installs the game
# make package  builds, then makes the Debian package in build/packages/
# (installing needs root; on a machine that has everything, nothing is installed)

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build play install package check test test-asan test-tsan test-fuzz bench clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

play: build
	cd build/run && ./quillmere

install: build
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

package: build
	cmake --build --preset default --target package

# Every test: the plain build (unit, GL, end-to-end under Xvfb, the Xorg mode
# switch), then the same code under AddressSanitizer and UBSan, the threaded
# core under ThreadSanitizer, and a short bounded run of each fuzzer.
check: test test-asan test-tsan test-fuzz

test: build
	ctest --preset default -j $(JOBS)

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

test-fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

bench: build
	./bench/run.sh build

clean:
	rm -rf build build-asan build-tsan build-fuzz
