// The game's C# generator test lists, per seed, the sum of its first million
// outputs; here the C++ library's MT19937 must give the same sums.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the seed and checksum lists from the C# test source and checks that std::mt19937, seeded
// with each seed, sums its first million outputs to the listed value. Numbers finds the form name
// = { ... } and collects each decimal literal that has a u or ul suffix. A missing list gives an
// empty vector, which the size assertions then reject.
std::vector<uint64_t> Numbers(const std::string& text, const std::string& name) {
  const std::regex list(name + R"(\s*=\s*\{([^}]*)\})");
  std::smatch found;
  std::vector<uint64_t> numbers;
  if (!std::regex_search(text, found, list)) return numbers;
  const std::string body = found[1];
  const std::regex number(R"((\d+)u[l]?)");
  for (std::sregex_iterator it(body.begin(), body.end(), number), end; it != end; ++it)
    numbers.push_back(std::stoull((*it)[1]));
  return numbers;
}

TEST(GameGenerator, ChecksumsAgreeWithTheLibrary) {
  std::ifstream in(KORVO_SOURCE_DIR "/managed/game/tests/GeneratorTests.cs");
  ASSERT_TRUE(in) << "the C# generator test is missing";
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<uint64_t> seeds = Numbers(text.str(), "ChecksumSeeds");
  const std::vector<uint64_t> sums = Numbers(text.str(), "Checksums");
  ASSERT_GE(seeds.size(), 3u);
  ASSERT_EQ(seeds.size(), sums.size());
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::mt19937 generator(static_cast<uint32_t>(seeds[i]));
    uint64_t sum = 0;
    // Each output is below 2^32, so a million of them stay below 2^52 and the 64-bit sum cannot
    // wrap.
    for (int n = 0; n < 1000000; ++n) sum += generator();
    EXPECT_EQ(sum, sums[i]) << "seed " << seeds[i];
  }
}

}  // namespace
