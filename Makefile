# Zendula: core (wasm32) -> front-end (Vite) -> brotli bundle -> native executable.
# `make run` and `make test` first install whatever is missing; `make install`
# and `make package` only what building needs.

SHELL := /bin/bash
BUILD := build
WASM := $(BUILD)/core/metronome_core_bg.wasm
WEB_OUT := $(BUILD)/web/index.html
BUNDLE := $(BUILD)/bundle/bundle.bin
NATIVE := $(BUILD)/native
EXE := $(NATIVE)/host/zendula
# The same program and native tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets (clang-14, libFuzzer).
ASAN := $(BUILD)/asan
FUZZ := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
# Where `make install` and `make uninstall` put and remove the program;
# DESTDIR stages it under another root, as packagers do.
PREFIX ?= /usr/local
DESTDIR ?=

CORE_SOURCES := $(shell find core/src -name '*.cpp' -o -name '*.hpp' 2>/dev/null)
WEB_SOURCES := $(shell find web -type f ! -name '*.test.ts' 2>/dev/null) vite.config.ts package.json

WASM_FLAGS := --target=wasm32-wasi -std=c++20 -Oz -flto -fno-exceptions -fno-rtti \
	-Wall -Wextra -Werror -nostartfiles -Wl,--no-entry -Wl,--strip-all -Wl,--gc-sections \
	-L/usr/lib/llvm-14/lib/clang/14.0.6/lib/wasi -lclang_rt.builtins-wasm32

.PHONY: run test deps build-deps build asan fuzzers fuzz install uninstall package bench format clean

run: deps build
	$(EXE)

test: deps build asan fuzzers
	tools/run-tests.sh

# Every fuzz target for FUZZ_SECONDS each, from its seed corpus in fuzz/.
fuzz: deps fuzzers
	tools/run-fuzz.sh $(FUZZ_SECONDS)

deps:
	tools/install-deps.sh

build-deps:
	tools/install-deps.sh build

build: $(EXE)

install: build-deps build
	DESTDIR="$(DESTDIR)" cmake --install $(NATIVE) --prefix "$(PREFIX)"

# Removes the files the install rules name, under the same PREFIX and DESTDIR.
uninstall:
	@test -f $(NATIVE)/uninstall.cmake || { echo "no build in $(NATIVE): run make build first" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake -DPREFIX="$(PREFIX)" -P $(NATIVE)/uninstall.cmake

# $(NATIVE)/zendula_VERSION_amd64.deb
package: build-deps build
	cmake --build $(NATIVE) --target package

bench: deps build
	tools/run-bench.sh

$(WASM): $(CORE_SOURCES)
	@mkdir -p $(dir $@)
	clang-14 $(WASM_FLAGS) $(filter %.cpp,$(CORE_SOURCES)) -o $@

$(WEB_OUT): $(WASM) $(WEB_SOURCES)
	npx vite build --logLevel warn

$(BUNDLE): $(WEB_OUT) tools/make-bundle.mjs
	node tools/make-bundle.mjs $(BUILD)/web $(BUILD)/bundle

$(EXE): $(BUNDLE) FORCE
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(NATIVE) -j$$(nproc)

# In a CMake tree of its own, so that the plain build stays as it is.
asan: $(BUNDLE) FORCE
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDULA_SANITIZE=ON >/dev/null
	cmake --build $(ASAN) -j$$(nproc)

# libFuzzer comes with clang only; the main build stays with g++.
fuzzers: FORCE
	cmake -S fuzz -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	cmake --build $(FUZZ) -j$$(nproc)

FORCE:

format:
	clang-format -i $$(find core host -name '*.cpp' -o -name '*.hpp')
	npx prettier --write --log-level warn "web/**/*.{ts,html}" "tests/**/*.ts" "bench/**/*.ts" "tools/**/*.mjs"

clean:
	rm -rf $(BUILD)
