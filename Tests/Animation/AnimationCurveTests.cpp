// The keyframe curve: evaluation in every infinity mode with its two
// caches, steps, key editing and borrowed key storage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float in = 0.0f, float out = 0.0f) {
  Keyframe key(time, value);
  key.inSlope = in;
  key.outSlope = out;
  return key;
}

AnimationCurve Curve(std::vector<Keyframe> keys, int pre = kInternalClamp, int post = kInternalClamp) {
  AnimationCurve curve;
  curve.Assign(keys.data(), keys.data() + keys.size());
  curve.SetPreInfinityInternal(pre);
  curve.SetPostInfinityInternal(post);
  return curve;
}

// The Hermite segment between two keys, from the textbook basis.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  const float dx = b.time - a.time;
  const float s = (t - a.time) / dx;
  const float s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outSlope * dx + (s3 - s2) * b.inSlope * dx +
         (3 * s2 - 2 * s3) * b.value;
}

TEST(AnimationCurve, EvaluatesTheHermiteSegmentsAndEachInfinityMode) {
  const Keyframe a = Key(0.0f, 1.0f, 0.0f, 2.0f);
  const Keyframe b = Key(1.0f, 3.0f, -1.0f, 0.5f);
  const Keyframe c = Key(2.0f, 0.0f, 0.0f, 0.0f);
  struct Case {
    const char* name;
    int pre, post;
    float time;
    float expected;
  };
  const Case cases[] = {
      {"inside the first segment", kInternalClamp, kInternalClamp, 0.25f, Hermite(a, b, 0.25f)},
      {"inside the second segment", kInternalClamp, kInternalClamp, 1.5f, Hermite(b, c, 1.5f)},
      {"post clamp at the last key", kInternalClamp, kInternalClamp, 2.0f, 0.0f},
      {"post clamp beyond", kInternalClamp, kInternalClamp, 7.0f, 0.0f},
      {"pre clamp", kInternalClamp, kInternalClamp, -3.0f, 1.0f},
      // Repeating the whole length brings the last key's time back to 0.
      {"post repeat at the last key", kInternalClamp, kInternalRepeat, 2.0f, 1.0f},
      {"post repeat one period on", kInternalClamp, kInternalRepeat, 2.25f, Hermite(a, b, 0.25f)},
      {"pre repeat", kInternalRepeat, kInternalClamp, -0.5f, Hermite(b, c, 1.5f)},
      {"post ping-pong", kInternalClamp, kInternalPingPong, 2.5f, Hermite(b, c, 1.5f)},
      {"pre ping-pong", kInternalPingPong, kInternalClamp, -0.25f, Hermite(a, b, 0.25f)},
  };
  for (const Case& test : cases) {
    AnimationCurve curve = Curve({a, b, c}, test.pre, test.post);
    EXPECT_NEAR(curve.Evaluate(test.time), test.expected, 1e-5f) << test.name;
    // A second query answers from the cache (or the uncached path) alike.
    EXPECT_NEAR(curve.Evaluate(test.time), test.expected, 1e-5f) << test.name << " (again)";
  }
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
  EXPECT_EQ(empty.GetRange().first, kInf);
  EXPECT_EQ(empty.GetRange().second, -kInf);
  AnimationCurve single = Curve({Key(1.0f, 4.0f)}, kInternalRepeat, kInternalPingPong);
  for (float t : {-5.0f, 1.0f, 9.0f}) EXPECT_EQ(single.Evaluate(t), 4.0f);
}

TEST(AnimationCurve, PreSideClampCacheReachesAThousandSecondsBack) {
  AnimationCurve curve = Curve({Key(0.0f, 2.0f), Key(1.0f, 5.0f)});
  EXPECT_EQ(curve.Evaluate(-10.0f), 2.0f);
  // Any time in [t - 1000, first) is now answered by the cached constant:
  // breaking the keys underneath does not change what those times give.
  curve.GetKey(0).value = 99.0f;
  EXPECT_EQ(curve.Evaluate(-1009.0f), 2.0f);
  EXPECT_EQ(curve.Evaluate(-0.5f), 2.0f);
  // Outside the cached interval the (changed) keys are read again.
  EXPECT_EQ(curve.Evaluate(-1011.0f), 99.0f);
}

TEST(AnimationCurve, ClampedEvaluationAtAndPastTheLastKey) {
  AnimationCurve curve = Curve({Key(0.0f, 0.0f, 0, 1), Key(1.0f, 1.0f, 1, 3)}, kInternalRepeat, kInternalRepeat);
  EXPECT_EQ(curve.EvaluateClamped(1.0f), 1.0f);
  EXPECT_EQ(curve.EvaluateClamped(1.5f), 1.0f);
  EXPECT_EQ(curve.EvaluateClamped(-2.0f), 0.0f);
  EXPECT_NEAR(curve.EvaluateClamped(0.5f), 0.5f, 1e-6f);
  // The general evaluation keeps its own cache: both answer alternately.
  EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
  EXPECT_EQ(curve.EvaluateClamped(1.0f), 1.0f);
}

TEST(AnimationCurve, PlusInfinitySlopesStepMinusInfinityDoesNot) {
  struct Case {
    const char* name;
    float out0, in1;
    bool step;
  };
  const Case cases[] = {
      {"out-slope +inf", kInf, 0.0f, true},
      {"in-slope +inf", 0.0f, kInf, true},
      {"out-slope -inf", -kInf, 0.0f, false},
  };
  for (const Case& test : cases) {
    // Repeat on the post side sends evaluation through the uncached path
    // after wrapping; ping-pong through EvaluateWithoutCache.
    AnimationCurve curve = Curve({Key(0.0f, 1.0f, 0, test.out0), Key(1.0f, 5.0f, test.in1, 0)}, kInternalClamp,
                                 kInternalPingPong);
    const float cached = curve.Evaluate(0.5f);
    const float uncached = curve.Evaluate(1.5f);  // ping-pong: 0.5 again, without the cache
    if (test.step) {
      EXPECT_EQ(cached, 1.0f) << test.name;
      EXPECT_EQ(uncached, 1.0f) << test.name;
      EXPECT_EQ(curve.EvaluateClamped(0.99f), 1.0f) << test.name;
    } else {
      EXPECT_FALSE(cached == 1.0f) << test.name;
    }
  }
  // A rotation steps as a whole when any component's slope is +inf.
  AnimationCurveQuat rotation;
  KeyframeTpl<Quaternionf> keys[2];
  keys[0].time = 0.0f;
  keys[0].value = Quaternionf(0, 0, 0, 1);
  keys[0].outSlope = Quaternionf(0, 0, kInf, 0);
  keys[1].time = 1.0f;
  keys[1].value = Quaternionf(1, 0, 0, 0);
  rotation.Assign(keys, keys + 2);
  const Quaternionf q = rotation.EvaluateClamped(0.5f);
  EXPECT_EQ(q, Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, AddKeyRefusesAnExactTimeOnly) {
  AnimationCurve curve = Curve({Key(0.0f, 0.0f), Key(1.0f, 1.0f)});
  EXPECT_EQ(curve.AddKey(Key(1.0f, 7.0f)), -1);
  EXPECT_EQ(curve.GetKeyCount(), 2);
  EXPECT_EQ(curve.GetKey(1).value, 1.0f);
  EXPECT_EQ(curve.AddKey(Key(1.000001f, 7.0f)), 2);
  EXPECT_EQ(curve.GetKeyCount(), 3);
  EXPECT_EQ(curve.AddKey(Key(0.5f, 3.0f)), 1);
}

TEST(AnimationCurve, MoveKeyKeepsTimesApartAndNeverLosesTheKey) {
  // Within 0.00001 of a neighbour: the key keeps its old time.
  AnimationCurve near = Curve({Key(0.0f, 0.0f), Key(1.0f, 1.0f), Key(2.0f, 2.0f), Key(3.0f, 3.0f)});
  EXPECT_EQ(near.MoveKey(1, Key(2.000005f, 9.0f)), 1);
  EXPECT_EQ(near.GetKey(1).time, 1.0f);
  EXPECT_EQ(near.GetKey(1).value, 9.0f);
  // Onto the exact time of the last remaining key: refused, and the key is
  // back where it was with its old contents.
  AnimationCurve end = Curve({Key(0.0f, 0.0f), Key(1.0f, 1.0f), Key(3.0f, 3.0f)});
  EXPECT_EQ(end.MoveKey(1, Key(3.0f, 9.0f)), -1);
  ASSERT_EQ(end.GetKeyCount(), 3);
  EXPECT_EQ(end.GetKey(1).time, 1.0f);
  EXPECT_EQ(end.GetKey(1).value, 1.0f);
  EXPECT_EQ(end.MoveKey(1, Key(0.0f, 9.0f)), -1);
  EXPECT_EQ(end.GetKeyCount(), 3);
  // An ordinary move re-sorts.
  EXPECT_EQ(end.MoveKey(0, Key(2.0f, 5.0f)), 1);
  EXPECT_EQ(end.GetKey(0).time, 1.0f);
}

TEST(AnimationCurve, SmoothingAndSmoothedKeys) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKeySmoothed(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
  EXPECT_EQ(curve.AddKeySmoothed(2.0f, 4.0f), 1);
  EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
  EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
  curve.AddKey(Key(3.0f, 10.0f));
  curve.SmoothTangents(1, 1.0f);  // the previous segment only
  EXPECT_EQ(curve.GetKey(1).outSlope, 2.0f);
  curve.SmoothTangents(1, -1.0f);  // the next segment only
  EXPECT_EQ(curve.GetKey(1).inSlope, 6.0f);
}

TEST(AnimationCurve, WrapModesMapOntoInfinityModes) {
  const int set[] = {0, 1, 2, 4, 8, 3};
  const int read[] = {8, 8, 2, 4, 8, 8};
  for (size_t i = 0; i < 6; ++i) {
    AnimationCurve curve;
    curve.SetPreInfinity(set[i]);
    curve.SetPostInfinity(set[i]);
    EXPECT_EQ(curve.GetPreWrapMode(), read[i]) << set[i];
    EXPECT_EQ(curve.GetPostWrapMode(), read[i]) << set[i];
  }
}

TEST(AnimationCurve, ARangeOfZeroLengthWrapsToItsStart) {
  AnimationCurve curve = Curve({Key(1.0f, 3.0f), Key(1.0f, 3.0f)}, kInternalRepeat, kInternalPingPong);
  for (float t : {-4.0f, 0.5f, 2.0f, 100.0f}) {
    const float value = curve.Evaluate(t);
    EXPECT_TRUE(std::isfinite(value)) << t;
    EXPECT_EQ(value, 3.0f) << t;
  }
  EXPECT_EQ(RepeatTime(5.0f, 0.0f), 0.0f);
  EXPECT_EQ(PingPongTime(5.0f, 0.0f), 0.0f);
}

TEST(AnimationCurve, BorrowedKeysAreNeitherFreedNorWrittenAndGrowIntoOwnedStorage) {
  const Keyframe keys[3] = {Key(0.0f, 1.0f), Key(1.0f, 2.0f), Key(2.0f, 3.0f)};
  const std::string path = TestTemporaryPath("curve-keys.resource");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const uint32_t pad = 0;
    std::fwrite(&pad, 4, 1, file);
    std::fwrite(keys, sizeof keys, 1, file);
    std::fclose(file);
  }
  ResourceImage image(path, false);
  {
    AnimationCurve curve;
    EXPECT_FALSE(curve.BorrowKeys(image, 4, 4)) << "beyond the image";
    EXPECT_FALSE(curve.BorrowKeys(image, -4, 1));
    ASSERT_TRUE(curve.BorrowKeys(image, 4, 3));
    EXPECT_TRUE(curve.GetKeys().IsBorrowed());
    EXPECT_EQ(curve.GetKeys().begin(), reinterpret_cast<const Keyframe*>(image.GetData() + 4));
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(curve.AddKey(Key(3.0f, 4.0f)), 3);
    EXPECT_FALSE(curve.GetKeys().IsBorrowed());
    EXPECT_EQ(curve.GetKeys().capacity(), 4);
    EXPECT_EQ(curve.GetKey(1).value, 2.0f);
  }
  {
    AnimationCurve curve;
    ASSERT_TRUE(curve.BorrowKeys(image, 4, 3));
    curve.RemoveKeys(0, 1);
    EXPECT_FALSE(curve.GetKeys().IsBorrowed());
  }
  // The image's bytes are as written: nothing was freed or changed there.
  EXPECT_EQ(std::memcmp(image.GetData() + 4, keys, sizeof keys), 0);
}

}  // namespace
