// The camera's stored form as the bundle tool writes it: the tool takes the
// layout from the class's own transfer, a description sets fields, and the
// engine reads the bytes back into a camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Camera/StoredFieldChecks.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

namespace {

// Requires the classes registered for the graphics tests, which the Camera class needs in order to
// be looked up.
TEST(CameraStoredForm, TheToolWritesCamerasTheEngineReads) {
  EnsureGfxTestClassesRegistered();
  ClassLayoutCache layouts;
  std::string error;
  // The layout comes from Camera's own transfer; on failure it is null and error holds the reason.
  const ClassLayout* layout = layouts.Get(ClassID(Camera), error);
  ASSERT_NE(layout, nullptr) << error;
  EXPECT_EQ(layout->tree.m_Version, 2);

  // The expected own fields, each given as name, type and a flag, listed in the order the camera
  // stores them.
  const std::vector<StoredField> fields = {{"m_ClearFlags", "unsigned int", true},   {"m_BackGroundColor", "ColorRGBA", true},
                          {"m_NormalizedViewPortRect", "Rectf", false}, {"near clip plane", "float", false},
                          {"far clip plane", "float", false},         {"field of view", "float", true},
                          {"orthographic", "bool", false},            {"orthographic size", "float", false},
                          {"m_Depth", "float", false},                {"m_CullingMask", "BitField", false},
                          {"m_RenderingPath", "int", false},          {"m_TargetTexture", "PPtr<RenderTexture>", false}};
  const std::vector<const TypeTree*> own = OwnStoredFields(layout->tree);
  ASSERT_NO_FATAL_FAILURE(ExpectStoredFields(own, fields));
  // Index 9 is m_CullingMask in the list above. It is stored as a BitField whose only child is the
  // 32-bit m_Bits word.
  const TypeTree& mask = *own[9];
  ASSERT_EQ(mask.m_Children.size(), 1u);
  EXPECT_EQ(mask.m_Children.front().m_Name, "m_Bits");
  EXPECT_EQ(mask.m_Children.front().m_Type, "UInt32");
  EXPECT_EQ(mask.m_Version, 2);

  // Starting from the layout's defaults means fields absent from the description keep their
  // default, which the near-plane check below relies on.
  OrderedJson values = layout->defaults;
  const OrderedJson given = OrderedJson::parse(R"({"m_ClearFlags": 3, "m_Depth": -2.5, "orthographic": true,
      "m_CullingMask": {"m_Bits": 5}, "m_NormalizedViewPortRect": {"x": 0.5, "width": 0.5},
      "m_BackGroundColor": {"r": 1, "g": 0.5}})");
  // Nested objects may be partial, such as the viewport rect's x and width alone, and are merged
  // field by field into the defaults.
  ASSERT_TRUE(OverlayFields(layout->tree, given, values, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeObjectBytes(layout->tree, values, bytes, error)) << error;
  Camera* camera = static_cast<Camera*>(Object::CreateInstance(ClassID(Camera)));
  // The bytes are read back through the camera's own transfer, so a layout mismatch would show up
  // as wrong values below.
  ASSERT_TRUE(ReadObjectFromVector(camera, bytes));
  EXPECT_EQ(camera->GetClearFlags(), 3u);
  EXPECT_EQ(camera->GetDepth(), -2.5f);
  EXPECT_TRUE(camera->GetOrthographic());
  EXPECT_EQ(camera->GetCullingMask(), 5u);
  EXPECT_EQ(camera->GetNormalizedViewportRect().x, 0.5f);
  EXPECT_EQ(camera->GetBackgroundColor().g, 0.5f);
  // 0.3 was never given, so it must come from the layout defaults.
  EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);  // not given: the default
  EXPECT_EQ(camera->GetFov(), 60.0f);
  DestroySingleObject(camera);

  // The level's Scene object too.
  EXPECT_NE(layouts.Get(ClassID(Scene), error), nullptr) << error;
}

}  // namespace
