// The render texture's stored form as the bundle tool writes it (the
// layout taken from the class's own transfer), read back by the engine,
// which checks the colour format before the device sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

namespace {

// Fixture that owns every render texture a case creates and destroys each one before the base
// environment's teardown runs.
class RenderTextureStoredFormTest : public RenderTargetTest {
 protected:
  void TearDown() override {
    for (RenderTexture* texture : m_Textures) DestroySingleObject(texture);
    RenderTargetTest::TearDown();
  }
  std::vector<RenderTexture*> m_Textures;
};

TEST_F(RenderTextureStoredFormTest, TheToolWritesRenderTexturesTheEngineChecks) {
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* layout = layouts.Get(ClassID(RenderTexture), error);
  ASSERT_NE(layout, nullptr) << error;
  std::vector<std::string> names;
  // The layout tree's top-level children, in order; the stored bytes are encoded in this order, so
  // the expected list is the field order as well as the field set.
  for (const TypeTree& child : layout->tree.m_Children) names.push_back(child.m_Name);
  EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "m_Width", "m_Height", "m_DepthFormat", "m_ColorFormat",
                                             "m_IsCubemap", "m_MipMap", "m_TextureSettings"}));

  struct Case {
    const char* fields;
    bool created;
  };
  const Case cases[] = {
      {R"({"m_Width": 48, "m_Height": 24, "m_DepthFormat": 0, "m_ColorFormat": 4})", true},
      // A colour format outside the table is refused, not looked up.
      {R"({"m_Width": 16, "m_Height": 16, "m_ColorFormat": 1000000})", false},
      {R"({"m_Width": 16, "m_Height": 16, "m_ColorFormat": -3})", false},
  };
  for (const Case& c : cases) {
    // Each case starts again from the layout's defaults, so a field the JSON leaves out
    // (m_DepthFormat in the refused cases) keeps its default value.
    OrderedJson values = layout->defaults;
    ASSERT_TRUE(OverlayFields(layout->tree, OrderedJson::parse(c.fields), values, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeObjectBytes(layout->tree, values, bytes, error)) << error;
    RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
    // Recorded before the read is asserted, so TearDown still destroys the texture if reading
    // fails and the test stops here.
    m_Textures.push_back(texture);
    ASSERT_TRUE(ReadObjectFromVector(texture, bytes));
    texture->PostLoad(0);
    // Set up just before Create, so the expected count of zero or one refers to that single call.
    ConsoleCapture console;
    // Case 1 (format 4) creates; formats 1000000 and -3 must fail with one console message and no
    // lookup.
    EXPECT_EQ(texture->Create(), c.created) << c.fields;
    EXPECT_EQ(console.Count("RenderTexture.Create failed: format unsupported."), c.created ? 0 : 1) << c.fields;
    if (c.created) {
      EXPECT_EQ(texture->GetWidth(), 48);
      EXPECT_EQ(texture->GetDepthFormat(), 0);
      EXPECT_EQ(texture->GetColorFormat(), 4);
      // Non-power-of-two sizes clamp.
      EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    }
  }
}

TEST_F(RenderTextureStoredFormTest, TheToolWritesCubeMapsWithTheLayoutOfTexture2D) {
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* cube = layouts.Get(ClassID(Cubemap), error);
  const ClassLayout* plain = layouts.Get(ClassID(Texture2D), error);
  ASSERT_TRUE(cube && plain) << error;
  // Name and type pairs in order, so the comparison also catches a reordered or retyped field.
  auto fields = [](const ClassLayout& layout) {
    std::vector<std::string> out;
    for (const TypeTree& child : layout.tree.m_Children) out.push_back(child.m_Name + " " + child.m_Type);
    return out;
  };
  EXPECT_EQ(fields(*cube), fields(*plain));
  // Equal child fields, yet the root keeps its own class name.
  EXPECT_EQ(cube->tree.m_Type, "Cubemap");
}

}  // namespace
