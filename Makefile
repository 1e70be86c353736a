# Top-level entry points. Everything real lives in CMake; this file only
# sequences set-up, configure, build and test.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN      ?= build-asan
TSAN      ?= build-tsan
FUZZ      ?= $(ASAN)
GEN       := -G Ninja
LAUNCHER  := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: all bootstrap configure build run test test-normal test-asan fuzz tsan bench soak clean

all: build

bootstrap:
	@./scripts/bootstrap

$(BUILD)/build.ninja: bootstrap
	@cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null

configure: $(BUILD)/build.ninja

build: bootstrap
	@cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/run

# A failing run ends by running its failed tests once more on their own,
# so their output is the last thing printed; the run still fails.
RERUN_FAILED := || (echo "Failed tests, run again alone:"; ctest --rerun-failed --output-on-failure; exit 1)

test-normal: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(RERUN_FAILED)

# The sanitized tree serves both the second test run and the fuzzers: one
# clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzers' coverage on every target, optimised lightly (-O1, line tables).
SANITIZED_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"

test-asan: bootstrap
	@cmake -S . -B $(ASAN) $(GEN) $(SANITIZED_FLAGS) $(LAUNCHER) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -LE soak $(RERUN_FAILED)

test: test-normal test-asan fuzz

# The long runs of the sample bundle alone (label "soak": 36 000 frames
# headless, 3000 in a window); the plain test run has them too, the
# sanitized one leaves them out (they would take many times as long there).
soak: build
	@cd $(BUILD) && ctest --output-on-failure -L soak

# libFuzzer runs (clang, ASan+UBSan) of the serialized-file reader, of
# whole level loads and of loads through the loading thread over the seed
# corpus that korvo-bundle writes, of the web-stream decoder, of meshes and
# animation clips that korvo-bundle writes, of the shader parser over the
# tests' shader texts, of the precomputed-visibility reader over streams the
# bundle tool encodes, of the preferences reader over files the player's
# encoder writes, of the network layer's wire readers, of the network
# manager's packet loop and the player's network scripts, of the font reader
# over fonts the bundle tool writes, of sound creation from memory, and of
# the AR kit's scenario parser;
# bounded, seeded runs that fail on any crash, sanitizer report or leak.
fuzz: bootstrap
	@cmake -S . -B $(FUZZ) $(GEN) $(SANITIZED_FLAGS) $(LAUNCHER) >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS) --target serialized_file_fuzzer bundle_fuzzer serialized_file_fuzzer_corpus
	@rm -rf $(FUZZ)/fuzz-work && mkdir -p $(FUZZ)/fuzz-work/file $(FUZZ)/fuzz-work/bundle
	@$(FUZZ)/bin/serialized_file_fuzzer -runs=20000 -seed=1 -max_len=4096 $(FUZZ)/fuzz-work/file $(FUZZ)/fuzz-corpus
	@$(FUZZ)/bin/bundle_fuzzer -runs=10000 -seed=1 -max_len=4096 $(FUZZ)/fuzz-work/bundle $(FUZZ)/fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target threaded_load_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/threaded
	@$(FUZZ)/bin/threaded_load_fuzzer -runs=10000 -seed=1 -max_len=4096 -timeout=10 $(FUZZ)/fuzz-work/threaded \
	  $(FUZZ)/fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target web_stream_fuzzer web_stream_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/web
	@$(FUZZ)/bin/web_stream_fuzzer -runs=3000 -seed=1 -max_len=8192 $(FUZZ)/fuzz-work/web $(FUZZ)/web-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target mesh_fuzzer mesh_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/mesh
	@$(FUZZ)/bin/mesh_fuzzer -runs=10000 -seed=1 -max_len=4096 $(FUZZ)/fuzz-work/mesh $(FUZZ)/mesh-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target clip_fuzzer clip_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/clip
	@$(FUZZ)/bin/clip_fuzzer -runs=20000 -seed=1 -max_len=4096 $(FUZZ)/fuzz-work/clip $(FUZZ)/clip-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target shader_parser_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/shader
	@$(FUZZ)/bin/shader_parser_fuzzer -runs=50000 -seed=1 -max_len=4096 -timeout=10 -dict=Tests/Fuzz/shader.dict \
	  $(FUZZ)/fuzz-work/shader Tests/Pixwright/Shaders
	@cmake --build $(FUZZ) -j $(JOBS) --target shader_builder_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/shader-build
	@$(FUZZ)/bin/shader_builder_fuzzer -runs=20000 -seed=1 -max_len=4096 -timeout=10 -dict=Tests/Fuzz/shader.dict \
	  $(FUZZ)/fuzz-work/shader-build Tests/Pixwright/Shaders Tools/BundleBuilder/resources
	@cmake --build $(FUZZ) -j $(JOBS) --target pvs_fuzzer pvs_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/pvs
	@$(FUZZ)/bin/pvs_fuzzer -runs=20000 -seed=1 -max_len=2048 -timeout=10 $(FUZZ)/fuzz-work/pvs $(FUZZ)/pvs-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target net_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/net
	@$(FUZZ)/bin/net_fuzzer -runs=20000 -seed=1 -max_len=1024 -timeout=10 $(FUZZ)/fuzz-work/net
	@cmake --build $(FUZZ) -j $(JOBS) --target network_manager_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/network-manager
	@$(FUZZ)/bin/network_manager_fuzzer -runs=10000 -seed=1 -max_len=512 -timeout=10 $(FUZZ)/fuzz-work/network-manager
	@cmake --build $(FUZZ) -j $(JOBS) --target network_script_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/network-script
	@$(FUZZ)/bin/network_script_fuzzer -runs=20000 -seed=1 -max_len=1024 -timeout=10 $(FUZZ)/fuzz-work/network-script
	@cmake --build $(FUZZ) -j $(JOBS) --target rpc_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/rpc
	@$(FUZZ)/bin/rpc_fuzzer -runs=20000 -seed=1 -max_len=512 -timeout=10 $(FUZZ)/fuzz-work/rpc
	@cmake --build $(FUZZ) -j $(JOBS) --target preferences_fuzzer preferences_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/preferences
	@$(FUZZ)/bin/preferences_fuzzer -runs=10000 -seed=1 -max_len=4096 -timeout=10 $(FUZZ)/fuzz-work/preferences \
	  $(FUZZ)/preferences-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target font_fuzzer font_fuzzer_corpus
	@mkdir -p $(FUZZ)/fuzz-work/font
	@$(FUZZ)/bin/font_fuzzer -runs=20000 -seed=1 -max_len=4096 -timeout=10 $(FUZZ)/fuzz-work/font $(FUZZ)/font-fuzz-corpus
	@cmake --build $(FUZZ) -j $(JOBS) --target sound_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/sound
	@$(FUZZ)/bin/sound_fuzzer -runs=20000 -seed=1 -max_len=4096 -timeout=10 $(FUZZ)/fuzz-work/sound
	@cmake --build $(FUZZ) -j $(JOBS) --target ar_scenario_fuzzer
	@mkdir -p $(FUZZ)/fuzz-work/ar-scenario
	@$(FUZZ)/bin/ar_scenario_fuzzer -runs=20000 -seed=1 -max_len=1024 -timeout=10 $(FUZZ)/fuzz-work/ar-scenario

# ThreadSanitizer run of the threaded tests; not part of `make test`.
tsan: bootstrap
	@cmake -S . -B $(TSAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKORVO_SANITIZE=thread $(LAUNCHER) >/dev/null
	@cmake --build $(TSAN) -j $(JOBS)
	@cd $(TSAN) && ctest --output-on-failure -j $(JOBS) -L threads

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD) $(ASAN) $(TSAN)
