// Parsing shader texts: every shader text the project ships (the built-in
// default shader and the tests' shader texts; the sample bundle has none
// yet), each parsed 100 times per iteration, against a plain scan of the
// same bytes for newlines with memchr in the same run. Both report MB/s of
// shader text.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "External/pixwright/Library/DefaultShaderSource.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPlatform.h"

namespace {

constexpr int kRepeats = 100;

const std::vector<std::string>& ShaderTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> all{Pixwright::kDefaultShaderSource};
    if (DIR* dir = opendir(KORVO_SHADER_FIXTURES)) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 7 || name.compare(name.size() - 7, 7, ".shader") != 0) continue;
        std::ifstream in(std::string(KORVO_SHADER_FIXTURES) + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all.push_back(text.str());
      }
      closedir(dir);
    }
    return all;
  }();
  return texts;
}

size_t TotalBytes() {
  size_t total = 0;
  for (const std::string& text : ShaderTexts()) total += text.size();
  return total;
}

void BM_ParseShaderTexts(benchmark::State& state) {
  size_t parsed = 0;
  for (auto _ : state) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::string& text : ShaderTexts()) {
        Pixwright::ShaderErrors errors;
        std::unique_ptr<Pixwright::ParserShader> shader =
            Pixwright::RunParser(text.data(), text.size(), Pixwright::kProgramPlatformGLES, errors);
        if (!shader || !errors.IsEmpty()) state.SkipWithError("a shader text failed to parse");
        benchmark::DoNotOptimize(shader.get());
        parsed += text.size();
      }
    }
  }
  state.counters["texts"] = double(ShaderTexts().size());
  state.counters["bytes"] = double(TotalBytes());
  state.counters["MB/s"] = benchmark::Counter(double(parsed) / (1 << 20), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseShaderTexts)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The reference: finding every newline of the same texts with memchr.
void BM_MemchrNewlineReference(benchmark::State& state) {
  size_t scanned = 0;
  for (auto _ : state) {
    size_t lines = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::string& text : ShaderTexts()) {
        const char* at = text.data();
        const char* end = at + text.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))))) {
          ++lines;
          ++at;
        }
        scanned += text.size();
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["MB/s"] = benchmark::Counter(double(scanned) / (1 << 20), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemchrNewlineReference)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
