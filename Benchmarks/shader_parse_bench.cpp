// Parsing shader texts: the bundle's own shader texts (the resources the
// bundle tool writes) with the built-in default shader, and apart from them
// the tests' shader texts, each parsed 100 times per iteration, against a
// lexer-only pass over the same bytes (the scanner's tokens, nothing built)
// in the same run. Each reports microseconds per KB of shader text, and the
// last line prints the parse's cost as a multiple of the lexer's.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/DefaultShaderSource.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderScanner.h"

namespace {

constexpr int kRepeats = 100;

void ReadShaderTexts(const char* directory, std::vector<std::string>& into) {
  DIR* dir = opendir(directory);
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() >= 7 && name.compare(name.size() - 7, 7, ".shader") == 0) names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    std::ifstream in(std::string(directory) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    into.push_back(text.str());
  }
}

// Set 0: the bundle's shader texts and the default shader; set 1: the
// tests' shader texts.
const std::vector<std::string>& ShaderTexts(int set) {
  static const std::vector<std::string> sets[2] = {[] {
                                                     std::vector<std::string> all{Pixwright::kDefaultShaderSource};
                                                     ReadShaderTexts(KORVO_BUNDLE_SHADERS, all);
                                                     return all;
                                                   }(),
                                                   [] {
                                                     std::vector<std::string> all;
                                                     ReadShaderTexts(KORVO_SHADER_FIXTURES, all);
                                                     return all;
                                                   }()};
  return sets[set];
}

size_t TotalBytes(int set) {
  size_t total = 0;
  for (const std::string& text : ShaderTexts(set)) total += text.size();
  return total;
}

void Report(benchmark::State& state, int set, size_t bytesPerIteration) {
  state.counters["texts"] = double(ShaderTexts(set).size());
  state.counters["bytes"] = double(TotalBytes(set));
  // Time per KB: the inverse of a rate in KB per second, in microseconds.
  state.counters["us/KB"] = benchmark::Counter(double(bytesPerIteration) / 1024.0 / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_ParseShaderTexts(benchmark::State& state) {
  const int set = int(state.range(0));
  for (auto _ : state) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::string& text : ShaderTexts(set)) {
        Pixwright::ShaderErrors errors;
        std::unique_ptr<Pixwright::ParserShader> shader =
            Pixwright::RunParser(text.data(), text.size(), Pixwright::kProgramPlatformGLES, errors);
        if (!shader) state.SkipWithError("a shader text failed to parse");
        benchmark::DoNotOptimize(shader.get());
      }
    }
  }
  Report(state, set, TotalBytes(set) * kRepeats);
}
BENCHMARK(BM_ParseShaderTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The reference: the scanner alone over the same texts, every token taken
// (and its text freed), no parser and no records.
void BM_LexShaderTexts(benchmark::State& state) {
  const int set = int(state.range(0));
  size_t tokens = 0;
  for (auto _ : state) {
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      for (const std::string& text : ShaderTexts(set)) {
        Pixwright::ShaderErrors errors;
        Pixwright::ShaderScanner scanner(errors);
        scanner.BeginShaderScan(text.data(), text.size());
        Pixwright::ShaderTokenValue value;
        for (int token; (token = scanner.NextShaderToken(&value)) != 0; ++tokens)
          if (token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_BRACKETNAME) std::free(value.str);
        scanner.EndShaderScan();
      }
    }
  }
  benchmark::DoNotOptimize(tokens);
  Report(state, set, TotalBytes(set) * kRepeats);
}
BENCHMARK(BM_LexShaderTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    const char* names[2] = {"the bundle's shader texts", "the tests' shader texts"};
    for (int set = 0; set < 2; ++set) {
      double parse = 0, lex = 0;
      const std::string arg = "/" + std::to_string(set) + "/min_time:1.000";
      if (!times.Time("BM_ParseShaderTexts" + arg, parse) || !times.Time("BM_LexShaderTexts" + arg, lex)) continue;
      const double kb = double(TotalBytes(set)) * kRepeats / 1024.0;
      // Adjusted times are in the benchmarks' unit, milliseconds.
      std::printf("parsing %s (%zu texts, %.1f KB): %.1f us per KB; the lexer alone %.1f us per KB: %.2fx the lexer\n",
                  names[set], ShaderTexts(set).size(), double(TotalBytes(set)) / 1024.0, parse * 1000.0 / kb,
                  lex * 1000.0 / kb, parse / lex);
    }
  });
}
