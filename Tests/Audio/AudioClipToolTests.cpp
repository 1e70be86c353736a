// The bundle builder's AudioClip entries: a described tone in each encoding,
// written through the clip's stored form and read back by the engine's clip.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/AudioKit/Decoders.h"
#include "Platform/AudioKit/NullAudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/BundleBuilder/AudioAsset.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// Creates a fresh NullSystem on each call; these tests need a working system but never inspect its
// recorded calls.
audiokit::Result MakeKit(audiokit::System** system) {
  *system = new audiokit::NullSystem();
  return audiokit::kOk;
}

}  // namespace

TEST(AudioClipTool, DescribedTonesInEachEncodingReadBackAsClips) {
  RunTestStartUp(&RegisterEngineClasses);
  audiokit::SetSystemFactory(&MakeKit);
  // The manager is started so that the clips read back below can load sounds and make channels.
  auto* manager = static_cast<AudioManager*>(Object::CreateInstance(ClassID(AudioManager)));
  SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
  manager->PostLoad(0);
  ClassLayoutCache layouts;
  std::string error;
  // The AudioClip layout supplies the field tree and the default values that the builder's fields
  // are merged into.
  const ClassLayout* layout = layouts.Get(ClassID(AudioClip), error);
  ASSERT_NE(layout, nullptr) << error;
  struct Case {
    const char* encoding;
    int type;
    int loadType;
    double toleranceDb;
  } cases[] = {{"wav", 20, 0, 0.01}, {"vorbis", 14, 1, 0.1}, {"mp3", 13, 1, 0.5}};
  for (const Case& c : cases) {
    // A 1000 Hz tone at amplitude 0.5 for one second at 22050 Hz, 2D, with the row's load type and
    // encoding.
    const OrderedJson audio = OrderedJson::parse(std::string(R"({"tone": {"hz": 1000, "amplitude": 0.5, "seconds": 1},
        "rate": 22050, "3D": false, "loadType": )") + std::to_string(c.loadType) + R"(, "encoding": ")" +
                                                 c.encoding + "\"}");
    // Builder output goes into made; fields starts from the layout defaults so the encoded object
    // is complete.
    OrderedJson made = OrderedJson::object(), fields = layout->defaults;
    ASSERT_TRUE(BuildAudioClipFields(audio, made, error)) << error;
    ASSERT_TRUE(OverlayFields(layout->tree, made, fields, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    auto* clip = static_cast<AudioClip*>(Object::CreateInstance(ClassID(AudioClip)));
    // Reading the encoded bytes into a new clip checks that the stored form round-trips through
    // the engine's own reader.
    ASSERT_TRUE(ReadObjectFromVector(clip, bytes)) << c.encoding;
    EXPECT_FALSE(clip->Is3D());
    // The stored bytes decode to the tone's level.
    audiokit::DecodedAudio decoded;
    ASSERT_EQ(audiokit::Decode(clip->GetAudioData().data(), clip->GetAudioData().size(), c.type, &decoded),
              audiokit::kOk)
        << c.encoding;
    double sum = 0;
    // The window starts at sample 4410 (0.2 s at 22050 Hz) and spans 11025 samples (0.5 s), away
    // from the start of the decoded signal.
    const size_t first = 4410, count = 11025;
    for (size_t i = first; i < first + count; ++i) sum += double(decoded.samples[i]) * decoded.samples[i];
    // A sine of amplitude 0.5 has RMS 0.5/√2 ≈ 0.354, so the mean square should sit near −9.03 dB;
    // 10·log10 of a mean square equals 20·log10 of its RMS.
    EXPECT_NEAR(10 * std::log10(sum / count), 20 * std::log10(0.5 / std::sqrt(2.0)), c.toleranceDb) << c.encoding;
    ASSERT_TRUE(clip->LoadSound()) << c.encoding;
    EXPECT_EQ(clip->GetFrequency(), 22050) << c.encoding;
    EXPECT_EQ(clip->GetChannelCount(), 1) << c.encoding;
    EXPECT_TRUE(clip->CreateChannel()) << c.encoding;
    DestroySingleObject(clip);
  }
  OrderedJson made = OrderedJson::object();
  // An unknown encoding is rejected, and so is load type 2 when no streaming image is passed,
  // unlike the next test.
  EXPECT_FALSE(BuildAudioClipFields(OrderedJson::parse(R"({"tone": {}, "encoding": "flac"})"), made, error));
  EXPECT_FALSE(BuildAudioClipFields(OrderedJson::parse(R"({"tone": {}, "loadType": 2})"), made, error));
  SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
  DestroySingleObject(manager);
  audiokit::SetSystemFactory(nullptr);
}

// A streamed clip's bytes go to the streaming image, each clip on a 16-byte
// boundary, and the stored array holds their count and place there.
TEST(AudioClipTool, StreamedClipsAreWrittenToTheStreamingImage) {
  // Only building and encoding run here, so no audio manager or system factory is set up.
  RunTestStartUp(&RegisterEngineClasses);
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* layout = layouts.Get(ClassID(AudioClip), error);
  ASSERT_NE(layout, nullptr) << error;
  std::vector<uint8_t> image;
  size_t offsets[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    // A 10 ms click with load type 2, whose bytes the builder appends to image.
    const OrderedJson audio = OrderedJson::parse(R"({"click": {"seconds": 0.01}, "loadType": 2})");
    OrderedJson made = OrderedJson::object(), fields = layout->defaults;
    const size_t before = image.size();
    ASSERT_TRUE(BuildAudioClipFields(audio, made, error, &image)) << error;
    EXPECT_EQ(made["m_Stream"], 2);
    offsets[i] = made["m_AudioData"]["ri_offset"].get<size_t>();
    const size_t size = made["m_AudioData"]["ri_size"].get<size_t>();
    // Each clip starts on a 16-byte boundary at or after the previous end, and image ends exactly
    // where the clip's bytes end.
    EXPECT_EQ(offsets[i] % 16, 0u);
    EXPECT_GE(offsets[i], before);
    EXPECT_EQ(image.size(), offsets[i] + size);
    // The image holds a WAV file at the clip's offset.
    EXPECT_EQ(std::string(image.begin() + std::ptrdiff_t(offsets[i]), image.begin() + std::ptrdiff_t(offsets[i]) + 4),
              "RIFF");
    ASSERT_TRUE(OverlayFields(layout->tree, made, fields, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    ASSERT_GE(bytes.size(), 8u);
    // Reads a little-endian 32-bit value from the encoded object.
    auto word = [&](size_t at) {
      return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
             uint32_t(bytes[at + 3]) << 24;
    };
    // The encoded object ends with the clip's size and then its offset in the image, four bytes
    // each.
    EXPECT_EQ(word(bytes.size() - 8), size);
    EXPECT_EQ(word(bytes.size() - 4), offsets[i]);
  }
  // The second clip is placed after the first.
  EXPECT_GT(offsets[1], offsets[0]);
}
