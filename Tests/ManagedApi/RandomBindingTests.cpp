// KorvoEngine.Random from managed code over the scripts' generator, seeded
// natively (scripts cannot seed it).
#include <gtest/gtest.h>

#include "Runtime/Export/ScriptRandom.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/ManagedApi/ManagedApiEnvironment.h"

namespace {

class ScriptRandomTest : public ::testing::Test {
 protected:
  // Every test here calls static methods of the managed RandomTests class, so a missing test
  // assembly stops the test before any call.
  void SetUp() override { ASSERT_TRUE(EnsureApiTestAssembly()); }
};

template <typename T>
T Unbox(MonoObject* boxed) {
  // A null boxed result yields a value-initialised T instead of a dereference, so a failed call
  // shows up as a mismatched value.
  return boxed ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
}

TEST_F(ScriptRandomTest, ValuesAfterASeedAreTheGeneratorsOwn) {
  // The script generator and a native reference start from the same seed, so the managed draws
  // must equal the reference's draws one for one.
  gScriptRandom.SetSeed(0);
  RandomGenerator reference(0);
  int count = 8;
  void* arguments[1] = {&count};
  MonoArray* values = reinterpret_cast<MonoArray*>(CallApiTestStatic("RandomTests", "Values", arguments));
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(mono_array_length(values), 8u);
  // The first draw after seed 0 is 1900725526; its low 23 bits scaled.
  EXPECT_EQ(mono_array_get(values, float, 0), float(1900725526u & 0x7FFFFFu) * 1.1920930376163597e-07f);
  for (int i = 0; i < count; ++i) EXPECT_EQ(mono_array_get(values, float, i), reference.GetFloat()) << i;
  // Equal w after eight draws shows that the managed side drew exactly count values and no extra
  // ones.
  EXPECT_EQ(gScriptRandom.w, reference.w);
}

TEST_F(ScriptRandomTest, OneIsReachableAndBoundsComeOutAsTheGeneratorSays) {
  gScriptRandom.x = 0;
  // With x = 0, t is 0 and the next value is w ^ (w >> 19) = 0x7FFFF0 ^ 0xF = 0x7FFFFF, all 23 low
  // bits set, which GetFloat scales to exactly 1.0.
  gScriptRandom.w = 0x007FFFF0u;
  int count = 1;
  void* one[1] = {&count};
  MonoArray* values = reinterpret_cast<MonoArray*>(CallApiTestStatic("RandomTests", "Values", one));
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(mono_array_get(values, float, 0), 1.0f);

  // With an all-zero x and w the next value is 0, and Range interpolates to its second argument at
  // 0, so FloatRange(3, 7) gives 7.
  gScriptRandom.x = gScriptRandom.w = 0;  // t = 0: the second bound
  float low = 3.0f, high = 7.0f;
  void* floats[2] = {&low, &high};
  EXPECT_EQ(Unbox<float>(CallApiTestStatic("RandomTests", "FloatRange", floats)), 7.0f);

  struct Case {
    int min, max;
  };
  // The cases are ordinary, reversed, equal and zero-crossing bounds; each one reseeds both
  // generators to 42 so earlier cases leave no trace.
  for (const Case& c : {Case{0, 10}, Case{10, 0}, Case{5, 5}, Case{-3, 4}}) {
    gScriptRandom.SetSeed(42);
    RandomGenerator reference(42);
    int min = c.min, max = c.max;
    void* ints[2] = {&min, &max};
    EXPECT_EQ(Unbox<int>(CallApiTestStatic("RandomTests", "IntRange", ints)), reference.RangeInt(c.min, c.max))
        << c.min << ", " << c.max;
    EXPECT_EQ(gScriptRandom.w, reference.w) << "equal bounds draw nothing, the others one value";
  }
}

TEST_F(ScriptRandomTest, InsideUnitSphereIsTheGeneratorsPoint) {
  gScriptRandom.SetSeed(77);
  RandomGenerator reference(77);
  MonoObject* boxed = CallApiTestStatic("RandomTests", "InsideUnitSphere", nullptr);
  ASSERT_NE(boxed, nullptr);
  const Vector3f point = Unbox<Vector3f>(boxed);
  // The point is built from several draws in a fixed order, so bit-equal components show that the
  // binding draws the same values in the same order.
  const Vector3f expected = RandomPointInsideUnitSphere(reference);
  EXPECT_EQ(point.x, expected.x);
  EXPECT_EQ(point.y, expected.y);
  EXPECT_EQ(point.z, expected.z);
}

}  // namespace
