// The player's command line.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/PlayerOptions.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Adds a program name as argv[0]. The argv pointers point into args, which lives until the call
// returns.
PlayerOptionsResult Parse(std::vector<std::string> args, PlayerOptions& options, std::string& error) {
  std::vector<const char*> argv{"korvo-player"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(PlayerOptions, EveryOption) {
  // The temporary folder itself serves as a bundle folder that exists.
  const std::string bundle = TestTemporaryPath("");
  PlayerOptions options;
  std::string error;
  ASSERT_EQ(Parse({bundle, "--frames", "12", "--fixed-fps", "30", "--window", "--input", "in.txt",
                   "--screenshot-every", "5", "--out", "shots", "--audio-out", "a.wav"},
                  options, error),
            PlayerOptionsResult::kRun)
      << error;
  EXPECT_EQ(options.bundlePath, bundle);
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.fixedFps, 30);
  EXPECT_TRUE(options.window);
  EXPECT_EQ(options.inputScript, "in.txt");
  EXPECT_EQ(options.screenshotEvery, 5);
  EXPECT_EQ(options.outFolder, "shots");
  EXPECT_EQ(options.audioOut, "a.wav");

  // The same options object is reused, and the test expects the parse to reset fields that were
  // not given, such as frames back to 0.
  ASSERT_EQ(Parse({bundle}, options, error), PlayerOptionsResult::kRun);
  EXPECT_EQ(options.frames, 0);
  EXPECT_FALSE(options.window);
  // Whichever of an error and --help comes first in the arguments decides the result.
  EXPECT_EQ(Parse({"--frames", "x", "--help"}, options, error), PlayerOptionsResult::kError);
  EXPECT_EQ(Parse({"--help", "--bogus"}, options, error), PlayerOptionsResult::kHelp);
  EXPECT_NE(PlayerUsage().find("--screenshot-every N"), std::string::npos);
}

TEST(PlayerOptions, TestAids) {
  const std::string bundle = TestTemporaryPath("");
  PlayerOptions options;
  std::string error;
  ASSERT_EQ(Parse({bundle, "--seed", "4294967295", "--board", "b.txt", "--device", "iPod1,1"}, options, error),
            PlayerOptionsResult::kRun)
      << error;
  EXPECT_TRUE(options.haveSeed);
  // The largest 32-bit unsigned value is still accepted.
  EXPECT_EQ(options.seed, 4294967295u);
  EXPECT_EQ(options.boardFile, "b.txt");
  EXPECT_EQ(options.deviceMachine, "iPod1,1");
  ASSERT_EQ(Parse({bundle, "--ar-camera", "frames", "--ar-scenario", "ar.txt"}, options, error), PlayerOptionsResult::kRun);
  EXPECT_EQ(options.arCamera, "frames");
  EXPECT_EQ(options.arScenario, "ar.txt");
  // An option with no value after it is an error.
  EXPECT_EQ(Parse({bundle, "--ar-scenario"}, options, error), PlayerOptionsResult::kError);
  ASSERT_EQ(Parse({bundle, "--seed", "0"}, options, error), PlayerOptionsResult::kRun);
  // haveSeed, not a non-zero seed, marks that a seed was given, so seed 0 counts.
  EXPECT_TRUE(options.haveSeed);
  EXPECT_EQ(options.seed, 0u);
  ASSERT_EQ(Parse({bundle}, options, error), PlayerOptionsResult::kRun);
  EXPECT_FALSE(options.haveSeed);
}

TEST(PlayerOptions, Errors) {
  const std::string bundle = TestTemporaryPath("");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // --frames and --fixed-fps take whole positive numbers only, so trailing characters are refused.
  // --screenshot-every and --out must come as a pair, and the seed must fit in 32 bits without a
  // sign.
  const Case cases[] = {
      {{bundle, "--speed"}, "unknown option --speed (--help lists the options)"},
      {{}, "no bundle folder given (--help lists the options)"},
      {{bundle + "/nowhere"}, "the bundle folder " + bundle + "/nowhere does not exist"},
      {{bundle, bundle}, "only one bundle folder may be given, not also " + bundle},
      {{bundle, "--frames"}, "--frames needs a positive number"},
      {{bundle, "--frames", "0"}, "--frames needs a positive number, not '0'"},
      {{bundle, "--fixed-fps", "-3"}, "--fixed-fps needs a positive number, not '-3'"},
      {{bundle, "--frames", "12abc"}, "--frames needs a positive number, not '12abc'"},
      {{bundle, "--input"}, "--input needs a script file"},
      {{bundle, "--screenshot-every", "3"}, "--screenshot-every and --out go together"},
      {{bundle, "--out", "x"}, "--screenshot-every and --out go together"},
      {{bundle, "--seed", "4294967296"}, "--seed needs a number from 0 to 4294967295, not '4294967296'"},
      {{bundle, "--seed", "-1"}, "--seed needs a number from 0 to 4294967295, not '-1'"},
      {{bundle, "--board"}, "--board needs a board file"},
      {{bundle, "--device"}, "--device needs a machine name"},
  };
  for (const Case& c : cases) {
    PlayerOptions options;
    std::string error;
    EXPECT_EQ(Parse(c.args, options, error), PlayerOptionsResult::kError) << c.error;
    EXPECT_EQ(error, c.error);
    // Every error message is a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace
