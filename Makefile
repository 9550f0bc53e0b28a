# The two commands a new user needs: `make run` and `make test`.
# Both run scripts/setup first, which installs whatever is missing.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build frontend run test test-cpp test-frontend test-e2e bench clean

setup:
	@bash scripts/setup

frontend: setup
	@bash scripts/build-frontend

build: setup frontend
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-app $(BUILD_DIR)/quillora

test: build
	@bash scripts/run-tests $(BUILD_DIR)

bench: build
	@cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@bash scripts/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) frontend/dist
