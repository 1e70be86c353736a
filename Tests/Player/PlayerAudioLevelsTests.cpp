// The player's real audio output, measured with sox: the levels bundle
// (Tests/Audio/levels-bundle.json, its probe in managed/tests) run with
// --fixed-fps 50 --audio-out. Each frame mixes 882 samples; the probe logs
// the frame of every step, the 2D tones' onsets give the sample where a
// frame starts, and each span's level is compared with what the pan law
// and the rolloff give for a 1 kHz tone of amplitude 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

constexpr long kFrameSamples = 44100 / 50;

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

long TotalSamples(const std::string& wav) { return std::stol(Run("soxi -s '" + wav + "'")); }

// The first sample of the channel (1 left, 2 right) that is not silent.
long Onset(const std::string& wav, int channel) {
  const std::string out = Run("sox '" + wav + "' -n remix " + std::to_string(channel) + " silence 1 0 0 stat");
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("Samples read:\\s+(\\d+)"))) return -1;
  return TotalSamples(wav) - std::stol(m[1]);
}

// The RMS level in dB of full scale of one channel over a span of samples.
double Level(const std::string& wav, long start, long length, int channel) {
  const std::string out = Run("sox '" + wav + "' -n trim " + std::to_string(start) + "s " + std::to_string(length) +
                              "s remix " + std::to_string(channel) + " stats");
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("RMS lev dB\\s+(\\S+)"))) return NAN;
  return m[1] == "-inf" ? -INFINITY : std::stod(m[1]);
}

}  // namespace

TEST(PlayerAudioLevels, OnsetsAndLevelsFollowTheStartClockThePanLawAndTheRolloff) {
  const std::string wav = TestTemporaryPath("audio-levels.wav");
  const PlayerProcessRun run = RunPlayerProcess(
      KORVO_PLAYER, {KORVO_AUDIO_LEVELS_BUNDLE, "--frames", "200", "--fixed-fps", "50", "--audio-out", wav}, "levels");
  ASSERT_EQ(run.status, 0) << run.All();
  std::map<std::string, long> frames;
  const std::string log = run.All();
  const std::regex mark("Audio levels: ([a-z0-9 ]+) at frame (\\d+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), mark); it != std::sregex_iterator(); ++it)
    frames[(*it)[1]] = std::stol((*it)[2]);
  ASSERT_EQ(frames.size(), 8u) << log;

  // Both tones start at phase 0, so their first sample that is not silent
  // is the one after the start. The left one starts on the start clock of
  // its frame, a frame boundary; the right one the probe's 1000 samples
  // (at 44100 Hz, the output's rate) later.
  const long left = Onset(wav, 1) - 1, right = Onset(wav, 2) - 1;
  EXPECT_EQ(left % kFrameSamples, 0) << left;
  EXPECT_EQ(right - left, 1000);
  auto frameStart = [&](long frame) { return left + (frame - frames["onset"]) * kFrameSamples; };

  // In front of the listener the pan is central: cos(pi / 4) on each side.
  // Logarithmic rolloff with minimum distance 1: 1 / distance, at most 1.
  // The tone is amplitude 0.5 written as 16-bit samples; a sine's RMS is
  // its amplitude over sqrt(2). The first two frames of a span (the jump's
  // doppler) are left out.
  const double amplitude = 0.5 * 32767.0 / 32768.0;
  double levels[5];
  const char* names[] = {"distance 1", "distance 2", "distance 4", "distance 8", "distance 0"};
  const double distances[] = {1, 2, 4, 8, 0};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(frames.count(names[i]), 1u) << names[i];
    const double gain = std::min(1.0, 1.0 / std::max(distances[i], 1e-6));
    const double expected = 20.0 * std::log10(amplitude * gain * std::cos(M_PI / 4) / std::sqrt(2.0));
    for (int channel = 1; channel <= 2; ++channel) {
      const double level = Level(wav, frameStart(frames[names[i]] + 2), 20 * kFrameSamples, channel);
      EXPECT_NEAR(level, expected, 0.1) << names[i] << " channel " << channel;
      if (channel == 1) levels[i] = level;
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(levels[i] - levels[i + 1], 6.02, 0.1) << names[i];
  EXPECT_LE(levels[4], levels[0] + 0.01);  // distance 0 is no louder than distance 1

  // The click is one sample; what follows it is the reverb's tail, fading.
  const long click = frameStart(frames["click"]);
  const double early = Level(wav, click + 2 * kFrameSamples, 10 * kFrameSamples, 1);
  const double late = Level(wav, click + 12 * kFrameSamples, 10 * kFrameSamples, 1);
  EXPECT_GT(early, -60.0);
  EXPECT_LT(late, early);
}
