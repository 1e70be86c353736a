// Clips written by the bundle builder: plain and compressed rotation curves
// and events, stored as the engine reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tools/BundleBuilder/ClipDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// A printf format whose only specifier is the %s for m_Compressed, filled with "false" or "true";
// the braces are plain text. It describes one rotation curve with two keys on path "lid" and one
// event at 0.5 s calling "Open" with intParameter 3.
const char* const kClipFields = R"({
  "m_Name": "spin",
  "m_Compressed": %s,
  "m_RotationCurves": [{"curve": {"m_Curve": [
      {"time": 0, "value": {"x": 0, "y": 0, "z": 0, "w": 1},
       "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0, "z": 0, "w": 0}},
      {"time": 1, "value": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068},
       "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0}, "outSlope": {"x": 0, "y": 0, "z": 0, "w": 0}}],
    "m_PreInfinity": 2, "m_PostInfinity": 2}, "path": "lid"}],
  "m_WrapMode": 2,
  "m_Events": [{"time": 0.5, "functionName": "Open", "data": "", "objectReferenceParameter": {"m_FileID": 0, "m_PathID": 0},
                "floatParameter": 0, "intParameter": 3, "messageOptions": 0}]
})";

// SetUp fetches the AnimationClip layout from the cache for each test; the ASSERT ends the test
// there if no layout comes back, so the tests may dereference `layout`.
class ClipToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureAnimationTestClassesRegistered();
    std::string error;
    layout = layouts.Get(ClassID(AnimationClip), error);
    ASSERT_NE(layout, nullptr) << error;
  }
  // The clip as the builder stores it and the engine reads it back.
  AnimationClip* Build(const char* compressed, OrderedJson& fields) {
    // snprintf cuts a description longer than the buffer rather than writing past it.
    char text[4096];
    std::snprintf(text, sizeof(text), kClipFields, compressed);
    // Starting from the layout's defaults lets the overlay supply only the fields in the text,
    // while the rest keep their default values through compression and encoding. The returned clip
    // belongs to the caller.
    fields = layout->defaults;
    std::string error;
    EXPECT_TRUE(OverlayFields(layout->tree, OrderedJson::parse(text), fields, error)) << error;
    EXPECT_TRUE(CompressDescribedClip(ClassID(AnimationClip), *layout, fields, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    // The encoded bytes are read into a fresh clip, the way a stored clip is loaded.
    AnimationClip* clip = NewClip("read");
    EXPECT_TRUE(ReadObjectFromVector(clip, bytes));
    return clip;
  }
  ClassLayoutCache layouts;
  const ClassLayout* layout = nullptr;
};

TEST_F(ClipToolTest, ACompressedClipIsStoredPackedAndReadsBackItsKeys) {
  // Both settings run through the same checks: packing moves the curve from m_RotationCurves to
  // m_CompressedRotationCurves in the stored fields, yet the clip read back has one plain rotation
  // curve either way.
  for (const char* compressed : {"false", "true"}) {
    SCOPED_TRACE(compressed);
    OrderedJson fields;
    AnimationClip* clip = Build(compressed, fields);
    const bool packed = std::string(compressed) == "true";
    EXPECT_EQ(fields["m_RotationCurves"].size(), packed ? 0u : 1u);
    EXPECT_EQ(fields["m_CompressedRotationCurves"].size(), packed ? 1u : 0u);
    EXPECT_EQ(clip->GetCompressed(), packed);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    const QuaternionCurve& curve = clip->GetRotationCurves()[0];
    EXPECT_EQ(curve.path, "lid");
    ASSERT_EQ(curve.curve.GetKeyCount(), 2);
    const Quaternionf end = curve.curve.GetKey(1).value;
    // Packed keys come back only approximately, so they are allowed 2e-3 of error against 1e-7 for
    // plain ones.
    EXPECT_NEAR(end.y, 0.7071068f, packed ? 2e-3f : 1e-7f);
    EXPECT_NEAR(end.w, 0.7071068f, packed ? 2e-3f : 1e-7f);
    EXPECT_FLOAT_EQ(curve.curve.GetKey(1).time, 1.0f);
    ASSERT_EQ(clip->GetEvents().size(), 1u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Open");
    EXPECT_EQ(clip->GetEvents()[0].intParameter, 3);
    // Each pass of the loop destroys its own clip.
    DestroySingleObject(clip);
  }
}

// CompressDescribedClip reports success for a class other than AnimationClip and leaves the fields
// untouched, even with m_Compressed set.
TEST_F(ClipToolTest, OtherClassesAreLeftAlone) {
  OrderedJson fields = {{"m_Compressed", true}};
  std::string error;
  EXPECT_TRUE(CompressDescribedClip(ClassID(Transform), *layout, fields, error));
  EXPECT_EQ(fields, (OrderedJson{{"m_Compressed", true}}));
}

}  // namespace
