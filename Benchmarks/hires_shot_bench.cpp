// The high-resolution screenshot as the game's script takes it: a camera
// rendered once into a 2550 x 3300 render texture with a 24-bit depth
// buffer, its pixels read back into an RGB texture and encoded as PNG,
// against zlib's compress2 of the same 25 MB at the PNG writer's level (1),
// in the same run. The ratio is printed after the table.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/GLSupport/CameraFrameRig.h"

namespace {

constexpr int kWidth = 2550;
constexpr int kHeight = 3300;
const char* const kShotName = "BM_HiResShotRenderReadPNG";
const char* const kCompressName = "BM_Compress2SameBytes";

struct Shot {
  CameraFrameRig rig;
  bool ready = false;
};

Shot& GetShot() {
  static Shot shot;
  if (shot.ready) return shot;
  shot.ready = true;
  InitializeEngineClasses();
  shot.rig.SetUp(320, 480);
  if (!shot.rig.camera) return shot;
  shot.rig.camera->SetBackgroundColor(ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f));
  return shot;
}

// The camera rendered into a new render texture and read back into a new
// RGB texture, as the script does; the render texture is destroyed, the
// picture is the caller's (null when it cannot be made).
Texture2D* Capture(Shot& shot) {
  RenderTexture* target = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
  target->Reset();
  target->SetWidth(kWidth);
  target->SetHeight(kHeight);
  target->SetDepthFormat(DepthFormatFromBits(24));
  Texture2D* picture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  picture->Reset();
  if (!picture->InitTexture(kWidth, kHeight, kTexFormatRGB24, 0, 1)) {
    DestroySingleObject(target);
    DestroySingleObject(picture);
    return nullptr;
  }
  shot.rig.camera->SetTargetTexture(target);
  shot.rig.camera->RenderExplicit(2);
  RenderTexture::SetActive(target);
  picture->ReadPixels(0, 0, 0, kWidth, kHeight, 0, 0, false, false);
  shot.rig.camera->SetTargetTexture(nullptr);
  RenderTexture::SetActive(nullptr);
  DestroySingleObject(target);
  return picture;
}

bool TakeShot(Shot& shot, std::vector<uint8_t>& png) {
  Texture2D* picture = Capture(shot);
  const bool encoded = picture && picture->EncodeToPNG(png);
  if (picture) DestroySingleObject(picture);
  return encoded;
}

// The bytes of one shot's picture, for the reference.
const std::vector<uint8_t>& ShotBytes() {
  static std::vector<uint8_t> bytes;
  Shot& shot = GetShot();
  if (bytes.empty() && shot.rig.camera) {
    if (Texture2D* picture = Capture(shot)) {
      bytes.assign(picture->GetRawImageData(), picture->GetRawImageData() + size_t(kWidth) * kHeight * 3);
      DestroySingleObject(picture);
    }
  }
  return bytes;
}

void BM_HiResShotRenderReadPNG(benchmark::State& state) {
  Shot& shot = GetShot();
  if (!shot.rig.camera) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  std::vector<uint8_t> png;
  for (auto _ : state) {
    png.clear();
    if (!TakeShot(shot, png)) {
      state.SkipWithError("the shot failed");
      return;
    }
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}

void BM_Compress2SameBytes(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = ShotBytes();
  if (bytes.empty()) {
    state.SkipWithError("no picture");
    return;
  }
  std::vector<uint8_t> out(compressBound(bytes.size()));
  uLongf size = 0;
  for (auto _ : state) {
    size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, bytes.data(), bytes.size(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}

BENCHMARK(BM_HiResShotRenderReadPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2SameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double shot = 0, zlib = 0;
    if (times.Time(kShotName, shot) && times.Time(kCompressName, zlib) && zlib > 0)
      std::printf("Hi-res shot %dx%d (render, read-back, PNG) / compress2 of its bytes: %.2fx (%.1f ms against %.1f ms)\n",
                  kWidth, kHeight, shot / zlib, shot, zlib);
  });
}
