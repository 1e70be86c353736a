// Software texture decoding and PNG encoding, each beside its reference
// from the same run: ETC1 and PVRTC decode of a 1024x1024 level against a
// memcpy of the decoded bytes, and the PNG of a 1024x768 frame against
// zlib's compress2 (at the encoder's level 1) of the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Tools/BundleBuilder/ETC1Encoder.h"

namespace {

const int kSize = 1024;
const int kFrameWidth = 1024, kFrameHeight = 768;
const char kETC1Name[] = "BM_DecodeETC1";
const char kPVRTCName[] = "BM_DecodePVRTC4";
const char kMemcpyName[] = "BM_MemcpyDecodedLevel";
const char kPNGName[] = "BM_EncodePNGFrame";
const char kCompressName[] = "BM_Compress2Frame";

std::vector<uint8_t> Noise(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// 256 distinct encoded blocks tiled over the level (encoding every block
// would dominate the set-up).
const std::vector<uint8_t>& ETC1Level() {
  static const std::vector<uint8_t> level = [] {
    std::vector<uint8_t> tiles;
    for (uint32_t i = 0; i < 256; ++i) {
      std::vector<uint8_t> pixels = Noise(64, i);
      // Each tile starts as 64 noise bytes scaled into 0..63, and then gets an offset of i % 192
      // (0..191), so no byte passes 254 and nothing wraps. For example, i = 200 gives offset 8,
      // and a noise byte of 255 becomes 63 + 8 = 71. The offset gives each of the 256 tiles its
      // own brightness base.
      for (size_t p = 0; p < 64; ++p) pixels[p] = static_cast<uint8_t>(pixels[p] / 4 + i % 192);
      uint8_t block[8];
      EncodeETC1Block(pixels.data(), block);
      tiles.insert(tiles.end(), block, block + 8);
    }
    std::vector<uint8_t> out;
    // (1024 / 4) squared is 65,536 blocks of 8 bytes, or 512 KB. That is 4 bits per pixel for the
    // 1024x1024 level.
    const size_t blocks = static_cast<size_t>(kSize / 4) * (kSize / 4);
    // Block b copies tile b % 256. A row of blocks is 256 blocks long, so every block row holds
    // the same tile sequence.
    for (size_t b = 0; b < blocks; ++b) out.insert(out.end(), &tiles[(b % 256) * 8], &tiles[(b % 256) * 8] + 8);
    return out;
  }();
  return level;
}

// Any bytes are valid PVRTC blocks.
const std::vector<uint8_t>& PVRTCLevel() {
  // 1024 * 1024 / 2 = 524,288 bytes, which is half a byte per pixel, matching the 4bpp size.
  static const std::vector<uint8_t> level = Noise(static_cast<size_t>(kSize) * kSize / 2, 7);
  return level;
}

// A frame as a camera would leave it: smooth shading with some detail.
const std::vector<uint8_t>& Frame() {
  static const std::vector<uint8_t> frame = [] {
    // 1024 * 768 * 3 = 2,359,296 bytes of packed RGB with no row padding. This matches the stride
    // of kFrameWidth * 3 given to ImageReference.
    std::vector<uint8_t> pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight * 3);
    const std::vector<uint8_t> noise = Noise(pixels.size(), 3);
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kFrameWidth + x) * 3];
        // i is the byte offset of this pixel, so noise[i], noise[i + 1] and noise[i + 2] give each
        // channel its own noise.
        const size_t i = static_cast<size_t>(p - pixels.data());
        p[0] = static_cast<uint8_t>(x / 4 + (noise[i] & 7));
        p[1] = static_cast<uint8_t>(y / 3 + (noise[i + 1] & 7));
        // Blue is a checkerboard of 32x32-pixel squares alternating between 0 and 120, plus 0..3
        // of noise.
        p[2] = static_cast<uint8_t>(((x / 32 + y / 32) % 2) * 120 + (noise[i + 2] & 3));
      }
    return pixels;
  }();
  return frame;
}

void BM_DecodeETC1(benchmark::State& state) {
  const std::vector<uint8_t>& level = ETC1Level();
  // The output holds 4 bytes per pixel, 4 MiB in all. It is allocated once, outside the timed
  // loop.
  std::vector<uint8_t> out(static_cast<size_t>(kSize) * kSize * 4);
  for (auto _ : state) {
    DecodeCompressedImage(34, kSize, kSize, level.data(), kSize, kSize, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // kIsIterationInvariantRate multiplies the 1.048576 Mpixels by the iteration count and divides
  // by the time. At 2 ms an iteration that reads about 524 Mpixel/s.
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(kSize) * kSize / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePVRTC4(benchmark::State& state) {
  const std::vector<uint8_t>& level = PVRTCLevel();
  std::vector<uint8_t> out(static_cast<size_t>(kSize) * kSize * 4);
  for (auto _ : state) {
    DecodePVRTC4(level.data(), kSize, kSize, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(kSize) * kSize / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MemcpyDecodedLevel(benchmark::State& state) {
  // The source is the same 4 MiB as a decoded RGBA level. Copying it is the floor for merely
  // writing a decoder's output.
  const std::vector<uint8_t> source(static_cast<size_t>(kSize) * kSize * 4, 1);
  std::vector<uint8_t> out(source.size());
  for (auto _ : state) {
    std::memcpy(out.data(), source.data(), source.size());
    benchmark::DoNotOptimize(out.data());
    // ClobberMemory makes the copy's writes count as observed, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
}

void BM_EncodePNGFrame(benchmark::State& state) {
  std::vector<uint8_t> frame = Frame();
  const ImageReference image(kFrameWidth, kFrameHeight, kFrameWidth * 3, kTexFormatRGB24, frame.data());
  std::vector<uint8_t> png;
  for (auto _ : state) {
    // png is reused across iterations, and the "bytes" counter below reads the size left by the
    // last encode.
    EncodeImagePNG(image, png);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}

void BM_Compress2Frame(benchmark::State& state) {
  const std::vector<uint8_t>& frame = Frame();
  // compressBound is zlib's worst-case output size, so compress2 always has room.
  std::vector<uint8_t> out(compressBound(frame.size()));
  uLongf size = 0;
  for (auto _ : state) {
    // compress2 reads size as the buffer capacity and overwrites it with the compressed length, so
    // it must be reset each iteration.
    size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, frame.data(), frame.size(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}

BENCHMARK(BM_DecodeETC1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePVRTC4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDecodedLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePNGFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2Frame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The callback runs after every benchmark has finished and looks up the recorded times by name.
  // Those times are in milliseconds, the benchmarks' unit.
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double etc = 0, pvrtc = 0, copy = 0, png = 0, zlib = 0;
    const double mpixels = static_cast<double>(kSize) * kSize / 1e6;
    // Mpixel/s is mpixels / (ms / 1000). For example, 2 ms gives 1.048576 / 0.002 ≈ 524. The check
    // copy > 0 keeps the two ratios from dividing by zero.
    if (times.Time(kETC1Name, etc) && times.Time(kPVRTCName, pvrtc) && times.Time(kMemcpyName, copy) && copy > 0) {
      std::printf("ETC1 decode of %dx%d: %.0f Mpixel/s, %.1fx the memcpy of its output (%.2f ms against %.3f ms)\n",
                  kSize, kSize, mpixels / (etc / 1000), etc / copy, etc, copy);
      std::printf("PVRTC 4bpp decode of %dx%d: %.0f Mpixel/s, %.1fx the memcpy of its output (%.2f ms against %.3f ms)\n",
                  kSize, kSize, mpixels / (pvrtc / 1000), pvrtc / copy, pvrtc, copy);
    }
    // png / zlib is the PNG encoder's cost as a multiple of compress2 on the same bytes. For
    // example, 12 ms against 8 ms prints 1.50x.
    if (times.Time(kPNGName, png) && times.Time(kCompressName, zlib) && zlib > 0)
      std::printf("PNG of a %dx%d frame / compress2 of its bytes: %.2fx (%.2f ms against %.2f ms)\n", kFrameWidth,
                  kFrameHeight, png / zlib, png, zlib);
  });
}
