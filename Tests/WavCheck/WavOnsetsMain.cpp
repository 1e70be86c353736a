// korvo-wav-onsets AUDIO.wav LOG.txt FPS
// Checks that the sound effects a run of the player logged ("Sound effect N
// at frame F" lines in LOG.txt) start in its audio output on those frames.
// The player, on a fixed clock of FPS frames a second, mixes one block of
// rate / FPS sample frames per frame: frame F (counted from 1) is block F.
// A block starts an onset when its level (root mean square over all
// channels) is above twice the previous block's plus 1% of full scale. The
// frames with logged effects and the blocks with onsets must be the same
// sets. Prints one line per mismatch; exit status 0 when they agree, 1
// otherwise, 2 on a usage or file error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

struct Wav {
  bool read = false;
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
};

uint32_t Le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A 16-bit PCM RIFF file: its chunks walked for "fmt " and "data".
Wav ReadWav(const std::string& path) {
  Wav wav;
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return wav;
  bool format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const size_t size = Le32(b, at + 4);
    const size_t body = at + 8;
    if (body + size > b.size()) return wav;
    if (id == "fmt " && size >= 16) {
      if (Le16(b, body) != 1 || Le16(b, body + 14) != 16) return wav;
      wav.channels = Le16(b, body + 2);
      wav.rate = int(Le32(b, body + 4));
      format = wav.channels > 0 && wav.rate > 0;
    } else if (id == "data" && format) {
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = int16_t(Le16(b, body + 2 * i));
      wav.read = true;
      return wav;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s AUDIO.wav LOG.txt FPS\n", argv[0]);
    return 2;
  }
  const Wav wav = ReadWav(argv[1]);
  if (!wav.read) {
    std::printf("%s: not a 16-bit PCM WAV file\n", argv[1]);
    return 2;
  }
  const int fps = std::atoi(argv[3]);
  if (fps <= 0 || wav.rate % fps != 0) {
    std::printf("%d Hz is not a whole number of sample frames per frame at %s frames a second\n", wav.rate, argv[3]);
    return 2;
  }
  std::ifstream logFile(argv[2]);
  if (!logFile) {
    std::printf("%s: cannot be read\n", argv[2]);
    return 2;
  }

  std::set<long> logged;
  const std::regex effect("Sound effect [0-9]+ at frame ([0-9]+)");
  std::string line;
  while (std::getline(logFile, line)) {
    std::smatch m;
    if (std::regex_search(line, m, effect)) logged.insert(std::atol(m[1].str().c_str()));
  }

  const size_t block = size_t(wav.rate / fps) * size_t(wav.channels);
  const size_t blocks = wav.samples.size() / block;
  const double floor = 0.01 * 32767.0;
  std::set<long> onsets;
  double previous = 0.0;
  for (size_t k = 0; k < blocks; ++k) {
    double sum = 0.0;
    for (size_t i = k * block; i < (k + 1) * block; ++i) sum += double(wav.samples[i]) * wav.samples[i];
    const double level = std::sqrt(sum / double(block));
    if (k > 0 && level > 2.0 * previous + floor) onsets.insert(long(k) + 1);
    previous = level;
  }

  int faults = 0;
  for (long f : logged)
    if (!onsets.count(f)) {
      std::printf("an effect logged at frame %ld has no onset in block %ld of the mix\n", f, f);
      ++faults;
    }
  for (long f : onsets)
    if (!logged.count(f)) {
      std::printf("the mix has an onset in block %ld, where no effect was logged\n", f);
      ++faults;
    }
  if (logged.empty()) {
    std::printf("%s logs no sound effect\n", argv[2]);
    ++faults;
  }
  if (faults == 0) std::printf("%zu frames with effects, each starting in its block of the mix\n", logged.size());
  return faults == 0 ? 0 : 1;
}
