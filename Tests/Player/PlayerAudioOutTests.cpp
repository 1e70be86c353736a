// The player's audio output: with --audio-out and --fixed-fps the mix goes
// to a 16-bit stereo WAV file whose length follows the simulated clock, and
// two runs write the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The minimal bundle with an audio manager (written by korvo-bundle).
std::string AudioBundle() {
  const std::string description = TestTemporaryPath("audio-bundle.json");
  std::ofstream(description) << R"({
  "globalManagers": [
    {"class": "PlayerSettings", "fields": {"companyName": "Korvo", "productName": "Audio"}},
    {"class": "InputManager"}, {"class": "TagManager"}, {"class": "AudioManager"}, {"class": "RenderManager"},
    {"class": "TimeManager"},
    {"class": "BuildSettings", "fields": {"levels": ["Assets/Audio.unity"], "m_Version": "3.4.1f5"}},
    {"class": "QualitySettings", "fields": {"m_DefaultMobileQuality": 2}},
    {"class": "ResourceManager"}
  ],
  "levels": [{"objects": []}],
  "defaultResources": {"objects": []}
})";
  const std::string folder = TestTemporaryPath("audio-bundle");
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + folder + "'";
  return std::system(command.c_str()) == 0 ? folder : "";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PlayerAudioOut, TheMixFollowsTheSimulatedClockAndRepeatsBytewise) {
  const std::string bundle = AudioBundle();
  ASSERT_FALSE(bundle.empty());
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    const std::string wav = TestTemporaryPath("audio-out-" + std::to_string(run) + ".wav");
    const PlayerProcessRun result =
        RunPlayerProcess(KORVO_PLAYER, {bundle, "--frames", "50", "--fixed-fps", "50", "--audio-out", wav}, "audio-out");
    ASSERT_EQ(result.status, 0) << result.All();
    bytes[run] = ReadAll(wav);
  }
  ASSERT_GE(bytes[0].size(), 44u);
  EXPECT_EQ(bytes[0].compare(0, 4, "RIFF"), 0);
  // One frame step of 44100 / 50 stereo 16-bit frames per frame the player
  // ran its audio step in.
  const size_t data = bytes[0].size() - 44;
  EXPECT_EQ(data % (882 * 4), 0u) << data;
  EXPECT_GE(data / (882 * 4), 45u);
  EXPECT_LE(data / (882 * 4), 51u);
  EXPECT_EQ(bytes[0], bytes[1]);
}
