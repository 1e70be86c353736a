// Clips: their time range, both stored forms of rotation curves (the bit
// layout of the compressed one, and records that do not hold what they
// claim), events, and the warnings of writing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Positive infinity: as a key's out-slope it marks a step in the step test, and as a slope range
// it is one of the ways a compressed record is spoiled.
const float kInf = std::numeric_limits<float>::infinity();

// Reads count bits starting at bit first, taking bits from the least significant end of each byte
// and placing bit i of the field at bit i of the result. For example, data {0xB0, 0x01} with first
// 4 and count 5 gives 1+2+8+16 = 27. The caller keeps first+count within the data and count at
// most 32.
uint32_t Bits(const std::vector<uint8_t>& data, uint32_t first, uint32_t count) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i)
    value |= static_cast<uint32_t>((data[(first + i) / 8] >> ((first + i) % 8)) & 1) << i;
  return value;
}

// The path "arm" is checked after decompression, so it shows that the path travels with the
// record.
QuaternionCurve RotationCurve(const std::vector<KeyframeTpl<Quaternionf>>& keys) {
  QuaternionCurve curve;
  curve.path = "arm";
  curve.curve.Assign(keys.data(), keys.data() + keys.size());
  return curve;
}

// Releases clips through DestroySingleObject, so a test's clips are freed even when an ASSERT
// leaves the test early.
struct ClipDeleter {
  void operator()(AnimationClip* clip) const { DestroySingleObject(clip); }
};
typedef std::unique_ptr<AnimationClip, ClipDeleter> ClipPtr;

std::vector<uint8_t> Write(AnimationClip& clip) {
  std::vector<uint8_t> bytes;
  WriteObjectToVector(clip, &bytes);
  return bytes;
}

// A read that fails is reported as a test failure, but the clip is still returned after PostLoad,
// so the corrupt-record test can inspect what the clip kept.
ClipPtr Read(const std::vector<uint8_t>& bytes) {
  ClipPtr clip(NewClip(""));
  EXPECT_TRUE(ReadObjectFromVector(clip.get(), bytes));
  clip->PostLoad(1);
  return clip;
}

// One quaternion packs into 32 bits: 3 bits for the dropped largest component, then the other
// three components in 9, 10 and 10 bits. The low two bits hold that component's index (w is 3) and
// bit 2 holds its sign.
TEST(CompressedAnimationCurve, PacksTheIdentityAsItsBitsSpellOut) {
  PackedQuatVector values;
  const Quaternionf identity(0, 0, 0, 1);
  values.PackQuats(&identity, 1);
  ASSERT_EQ(values.m_Data.size(), 4u);
  EXPECT_EQ(Bits(values.m_Data, 0, 3), 3u);      // w is largest, positive
  EXPECT_EQ(Bits(values.m_Data, 3, 9), 255u);    // x: 511 x 0.5 truncated
  EXPECT_EQ(Bits(values.m_Data, 12, 10), 511u);  // y: 1023 x 0.5 truncated
  EXPECT_EQ(Bits(values.m_Data, 22, 10), 511u);  // z
  Quaternionf back;
  values.UnpackQuats(&back);
  // Each tolerance is one quantisation step of its field over the span from -1 to 1: 2/511 for the
  // 9-bit x and 2/1023 for the 10-bit y.
  EXPECT_NEAR(back.x, 0.0f, 2.0f / 511);
  EXPECT_NEAR(back.y, 0.0f, 2.0f / 1023);
  EXPECT_NEAR(back.w, 1.0f, 1e-5f);

  // y (-0.9) is the largest in magnitude, so the header is index 1 plus the sign bit 4, giving 5.
  // The unpacked y staying below -0.85 shows that the sign survives. Packing again rewrites the
  // data from bit 0.
  const Quaternionf negative(0.3f, -0.9f, 0.3f, 0.1f);
  values.PackQuats(&negative, 1);
  EXPECT_EQ(Bits(values.m_Data, 0, 3), 1u + 4u);
  values.UnpackQuats(&back);
  EXPECT_LT(back.y, -0.85f);
}

TEST(CompressedAnimationCurve, TimesAreHundredthsAsDifferences) {
  const QuaternionCurve curve = RotationCurve(
      {RotationKey(0.0f, Quaternionf()), RotationKey(0.5f, Quaternionf()), RotationKey(1.0f, Quaternionf())});
  CompressedAnimationCurve record;
  record.CompressRotationCurve(curve);
  // Key times 0, 0.5 and 1.0 become the hundredth differences 0, 50 and 50. The largest, 50, needs
  // 6 bits (32 ≤ 50 < 64).
  EXPECT_EQ(record.m_Times.m_BitSize, 6);
  ASSERT_EQ(record.m_Times.m_NumItems, 3u);
  EXPECT_EQ(Bits(record.m_Times.m_Data, 0, 6), 0u);
  EXPECT_EQ(Bits(record.m_Times.m_Data, 6, 6), 50u);
  EXPECT_EQ(Bits(record.m_Times.m_Data, 12, 6), 50u);
  // All slopes equal: 4 per key, a range of 0, every slope back as it was.
  EXPECT_EQ(record.m_Slopes.m_NumItems, 12u);
  EXPECT_EQ(record.m_Slopes.m_Range, 0.0f);
  QuaternionCurve back;
  std::string reason;
  ASSERT_TRUE(record.DecompressRotationCurve(back, reason)) << reason;
  EXPECT_EQ(back.path, "arm");
  ASSERT_EQ(back.curve.GetKeyCount(), 3);
  EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.5f);
  EXPECT_EQ(back.curve.GetKey(2).inSlope, Quaternionf(0, 0, 0, 0));
}

// In-slopes and out-slopes that differ force eight slope values per key, so 3 keys give 24. The
// first key's time of -0.5 shifts every time so that the first key lands at 0: the times -0.5, 0
// and 0.5 come back as 0, 0.5 and 1.0. The slope tolerance is one step of 63 over the span from -1
// to 1.
TEST(CompressedAnimationCurve, DifferingSlopesStoreEightPerKeyAndNegativeTimesShift) {
  std::vector<KeyframeTpl<Quaternionf>> keys = {RotationKey(-0.5f, Quaternionf()), RotationKey(0.0f, Quaternionf()),
                                                RotationKey(0.5f, Quaternionf())};
  keys[1].inSlope = Quaternionf(1, 0, 0, 0);
  keys[1].outSlope = Quaternionf(-1, 0, 0, 0);
  CompressedAnimationCurve record;
  record.CompressRotationCurve(RotationCurve(keys));
  EXPECT_EQ(record.m_Slopes.m_NumItems, 24u);
  QuaternionCurve back;
  std::string reason;
  ASSERT_TRUE(record.DecompressRotationCurve(back, reason));
  EXPECT_FLOAT_EQ(back.curve.GetKey(0).time, 0.0f);
  EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.5f);
  EXPECT_FLOAT_EQ(back.curve.GetKey(2).time, 1.0f);
  EXPECT_NEAR(back.curve.GetKey(1).inSlope.x, 1.0f, 2.0f / 63);
  EXPECT_NEAR(back.curve.GetKey(1).outSlope.x, -1.0f, 2.0f / 63);
}

// Each case spoils one field of a copy of a valid two-key record. Decompression must then fail,
// give a nonempty reason and leave the curve without keys. For example, 5 slopes is neither 4×2
// nor 8×2.
TEST(CompressedAnimationCurve, RefusesRecordsThatDoNotHoldWhatTheyClaim) {
  CompressedAnimationCurve good;
  good.CompressRotationCurve(RotationCurve({RotationKey(0.0f, Quaternionf()), RotationKey(1.0f, Quaternionf())}));
  struct Case {
    const char* name;
    void (*spoil)(CompressedAnimationCurve&);
  };
  const Case cases[] = {
      {"values count differs", [](CompressedAnimationCurve& r) { r.m_Values.m_NumItems = 3; }},
      {"times count differs", [](CompressedAnimationCurve& r) { r.m_Times.m_NumItems = 1000000; }},
      {"slopes neither 4n nor 8n", [](CompressedAnimationCurve& r) { r.m_Slopes.m_NumItems = 5; }},
      {"time bits beyond the data", [](CompressedAnimationCurve& r) { r.m_Times.m_BitSize = 31; }},
      {"a width above 32", [](CompressedAnimationCurve& r) { r.m_Slopes.m_BitSize = 40; }},
      {"value data short", [](CompressedAnimationCurve& r) { r.m_Values.m_Data.pop_back(); }},
      {"slope data short", [](CompressedAnimationCurve& r) { r.m_Slopes.m_Data.clear(); r.m_Slopes.m_BitSize = 6; }},
      {"infinite slope range", [](CompressedAnimationCurve& r) { r.m_Slopes.m_Range = kInf; }},
      {"NaN slope start", [](CompressedAnimationCurve& r) { r.m_Slopes.m_Start = std::nanf(""); }},
  };
  for (const Case& test : cases) {
    // The copy makes each case start from the untouched good record instead of from the previous
    // case's damage.
    CompressedAnimationCurve record = good;
    test.spoil(record);
    QuaternionCurve curve;
    std::string reason;
    EXPECT_FALSE(record.DecompressRotationCurve(curve, reason)) << test.name;
    EXPECT_FALSE(reason.empty()) << test.name;
    EXPECT_EQ(curve.curve.GetKeyCount(), 0) << test.name;
  }
}

// An empty clip reports the range 0..1. One event alone gives a zero-length range at its time.
// With keys from 0.5 to 3, events at 0 and 4 widen the range on both sides to 0..4.
TEST(AnimationClip, RangeCoversKeysAndEvents) {
  ClipPtr empty(NewClip("empty"));
  EXPECT_EQ(empty->GetRange(), std::make_pair(0.0f, 1.0f));
  ClipPtr event(NewClip("event"));
  AddEvent(*event, 2.5f, "Hit");
  EXPECT_EQ(event->GetRange(), std::make_pair(2.5f, 2.5f));
  ClipPtr both(NewClip("both"));
  AddPositionCurve(*both, "", {VectorKey(0.5f, Vector3f()), VectorKey(3.0f, Vector3f())});
  AddEvent(*both, 0.0f, "A");
  AddEvent(*both, 4.0f, "B");
  EXPECT_EQ(both->GetRange(), std::make_pair(0.0f, 4.0f));
}

// Builds one curve of each kind and an event carrying both a string and an int. The float curve's
// last key, at 2.0, sets the range end of 0..2 that is checked after reading back.
ClipPtr FullClip(bool compressed) {
  ClipPtr clip(NewClip("walk"));
  AddRotationCurve(*clip, "root/arm",
                   {RotationKey(0.0f, Quaternionf(0, 0, 0, 1)), RotationKey(0.25f, Quaternionf(0, 0.6f, 0, 0.8f))});
  AddPositionCurve(*clip, "", {VectorKey(0.0f, Vector3f(1, 2, 3)), VectorKey(1.0f, Vector3f(4, 5, 6))});
  AddFloatCurve(*clip, "light", 108, "m_Intensity", {FloatKey(0.0f, 1.0f), FloatKey(2.0f, 0.0f)});
  AddEvent(*clip, 0.5f, "Step");
  clip->GetEvents().back().data = "left";
  clip->GetEvents().back().intParameter = 7;
  clip->SetWrapMode(2);
  clip->SetCompressed(compressed);
  clip->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(2, 2, 2)));
  return clip;
}

// Both forms must keep every field through a write and a read, and writing the read copy must
// reproduce the first bytes exactly.
TEST(AnimationClip, BothFormsWriteAndReadBackByteForByte) {
  for (bool compressed : {false, true}) {
    ClipPtr clip = FullClip(compressed);
    const std::vector<uint8_t> bytes = Write(*clip);
    ClipPtr back = Read(bytes);
    EXPECT_EQ(back->GetCompressed(), compressed);
    ASSERT_EQ(back->GetRotationCurves().size(), 1u);
    EXPECT_EQ(back->GetRotationCurves()[0].path, "root/arm");
    EXPECT_EQ(back->GetRotationCurves()[0].curve.GetKeyCount(), 2);
    ASSERT_EQ(back->GetFloatCurves().size(), 1u);
    EXPECT_EQ(back->GetFloatCurves()[0].attribute, "m_Intensity");
    EXPECT_EQ(back->GetFloatCurves()[0].classID, 108);
    ASSERT_EQ(back->GetEvents().size(), 1u);
    EXPECT_EQ(back->GetEvents()[0].data, "left");
    EXPECT_EQ(back->GetEvents()[0].intParameter, 7);
    EXPECT_EQ(back->GetWrapMode(), 2);
    EXPECT_EQ(back->GetRange(), std::make_pair(0.0f, 2.0f));
    // A copy made by writing and reading again stores exactly the same bytes.
    EXPECT_EQ(Write(*back), bytes) << (compressed ? "compressed" : "plain");
  }
  // The plain form's rotation key is stored as its 13 floats.
  ClipPtr plain = FullClip(false);
  const std::vector<uint8_t> bytes = Write(*plain);
  const float y = 0.6f;
  bool found = false;
  // Scans only 4-byte-aligned offsets for the bit pattern of 0.6f, the second rotation key's y,
  // which the plain form stores as a raw float.
  for (size_t i = 0; i + 4 <= bytes.size() && !found; i += 4) found = std::memcmp(&bytes[i], &y, 4) == 0;
  EXPECT_TRUE(found);
}

// Curves 0 and 2 start at -1 and curve 1 starts at 0. Two curves have negative times, yet the
// write reports the clip only once.
TEST(AnimationClip, NegativeTimesWarnOncePerWrite) {
  ClipPtr clip(NewClip("early"));
  for (int i = 0; i < 3; ++i)
    AddRotationCurve(*clip, "a", {RotationKey(i == 1 ? 0.0f : -1.0f, Quaternionf()), RotationKey(1.0f, Quaternionf())});
  clip->SetCompressed(true);
  ConsoleCapture capture;
  Write(*clip);
  EXPECT_EQ(capture.Count("Animation Clip early contains negative time keys."), 1) << capture.Text();
}

// A +inf out-slope makes key 0 a step, so the compressed request falls back to the plain form with
// one message. The infinite slope survives exactly, and clamped evaluation at 0.5 still gives key
// 0's value.
TEST(AnimationClip, StepKeysAreWrittenUncompressedWithAWarning) {
  ClipPtr clip(NewClip("steps"));
  std::vector<KeyframeTpl<Quaternionf>> keys = {RotationKey(0.0f, Quaternionf()), RotationKey(1.0f, Quaternionf(1, 0, 0, 0))};
  keys[0].outSlope = Quaternionf(kInf, kInf, kInf, kInf);
  AddRotationCurve(*clip, "a", keys);
  clip->SetCompressed(true);
  ConsoleCapture capture;
  const std::vector<uint8_t> bytes = Write(*clip);
  EXPECT_EQ(capture.Count("stored uncompressed"), 1) << capture.Text();
  ClipPtr back = Read(bytes);
  EXPECT_FALSE(back->GetCompressed());
  ASSERT_EQ(back->GetRotationCurves().size(), 1u);
  EXPECT_EQ(back->GetRotationCurves()[0].curve.GetKey(0).outSlope.x, kInf);
  EXPECT_EQ(back->GetRotationCurves()[0].curve.EvaluateClamped(0.5f), Quaternionf());
}

TEST(AnimationClip, KeyTimesBeyondTheCompressedCountAreWrittenUncompressed) {
  // 5e7 s is more hundredths than 32 bits count (found by the clip fuzzer).
  ClipPtr clip(NewClip("late"));
  // Plain storage keeps the float time of 5e7 exactly, and the test checks it after reading back.
  AddRotationCurve(*clip, "a", {RotationKey(0.0f, Quaternionf()), RotationKey(5.0e7f, Quaternionf(0, 1, 0, 0))});
  clip->SetCompressed(true);
  ConsoleCapture capture;
  ClipPtr back = Read(Write(*clip));
  EXPECT_EQ(capture.Count("stored uncompressed"), 1) << capture.Text();
  ASSERT_EQ(back->GetRotationCurves().size(), 1u);
  EXPECT_EQ(back->GetRotationCurves()[0].curve.GetKey(1).time, 5.0e7f);
}

TEST(AnimationClip, ACorruptCompressedRecordRefusesTheClipWithOneMessage) {
  ClipPtr clip = FullClip(true);
  std::vector<uint8_t> bytes = Write(*clip);
  // The compressed record's value count follows its times; find the value
  // vector (count 2, 8 data bytes) and claim a third quaternion.
  const uint32_t two = 2, eight = 8;
  size_t at = 0;
  // Each match overwrites at, so the last count-2-then-8 pair in the bytes is the one that gets
  // patched.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 4)
    if (std::memcmp(&bytes[i], &two, 4) == 0 && std::memcmp(&bytes[i + 4], &eight, 4) == 0) at = i;
  // at stays 0 when no pair matched, and the test then stops here.
  ASSERT_NE(at, 0u);
  const uint32_t three = 3;
  // Claiming 3 values against 2 times is the same mismatch as the "values count differs" case
  // above.
  std::memcpy(&bytes[at], &three, 4);
  ConsoleCapture capture;
  ClipPtr back = Read(bytes);
  EXPECT_EQ(capture.Count("is refused"), 1) << capture.Text();
  // The float curve was intact, yet it is gone too: a refused record drops the clip's curves as a
  // whole, with a single message.
  EXPECT_TRUE(back->GetRotationCurves().empty());
  EXPECT_TRUE(back->GetFloatCurves().empty());
}

}  // namespace
