// The stored forms of flares, lens flares and halos: the type trees their
// transfer functions give (the flare element as a 32-byte record, the
// halo's 32-bit colour node), and a file written by the bundle builder's
// writer from a description, read back through the persistent manager.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ObjectCleanup.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// Describes one child node a type tree should have: its name, its type string, and whether bit
// 0x800 of its meta flag is expected to be set.
struct Field {
  const char* name;
  const char* type;
  int metaSetting;  // whether the node carries 0x800
};

// Checks the last fields.size() children of the tree, in order, so any leading children are
// ignored. For example, with seven children and five fields the check starts at the third child.
void ExpectFields(const TypeTree& tree, const std::vector<Field>& fields, const char* what) {
  // Keeps the backward walk below from passing the first child; in this void helper a failed
  // assertion just returns.
  ASSERT_GE(tree.m_Children.size(), fields.size()) << what;
  auto child = tree.m_Children.end();
  for (size_t i = 0; i < fields.size(); ++i) --child;
  for (const Field& field : fields) {
    EXPECT_EQ(child->m_Name, field.name) << what;
    EXPECT_EQ(child->m_Type, field.type) << what << " " << field.name;
    // Only the presence of the bit is compared, so any nonzero metaSetting counts as expecting it.
    EXPECT_EQ((child->m_MetaFlag & 0x800) != 0, field.metaSetting != 0) << what << " " << field.name;
    ++child;
  }
}

TEST(FlareStoredForm, TypeTreesOfFlaresLensFlaresAndHalos) {
  EnsureGfxTestClassesRegistered();
  ClassLayoutCache layouts;
  std::string error;
  // Get returns null and fills error when there is no layout; a layout holds a type tree and a
  // JSON object of default values.
  const ClassLayout* flare = layouts.Get(ClassID(Flare), error);
  ASSERT_NE(flare, nullptr) << error;
  ExpectFields(flare->tree,
               {{"m_Name", "string", 0}, {"m_FlareTexture", "PPtr<Texture>", 1}, {"m_TextureLayout", "int", 1},
                {"m_Elements", "vector", 1}, {"m_UseFog", "bool", 0}},
               "Flare");
  // The dotted path walks into the vector's array down to the node for one element.
  const TypeTree* element = FindTypeTreeNodeByPath(flare->tree, "m_Elements.Array.data");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->m_Type, "FlareElement");
  // 32 bytes is three 4-byte numbers, a 16-byte colour of four floats and four 1-byte bools: 12 +
  // 16 + 4.
  EXPECT_EQ(element->m_ByteSize, 32);
  // The element's fields inherit the array's 0x800.
  ExpectFields(*element,
               {{"m_ImageIndex", "unsigned int", 1}, {"m_Position", "float", 1}, {"m_Size", "float", 1},
                {"m_Color", "ColorRGBA", 1}, {"m_UseLightColor", "bool", 1}, {"m_Rotate", "bool", 1},
                {"m_Zoom", "bool", 1}, {"m_Fade", "bool", 1}},
               "FlareElement");
  // A new flare: one element (image 0, position 0, size 0.5, colour
  // (1, 1, 1, 0), light colour, zoom and fade on), layout 0, fog on.
  EXPECT_EQ(flare->defaults["m_TextureLayout"], 0);
  EXPECT_EQ(flare->defaults["m_UseFog"], true);
  ASSERT_EQ(flare->defaults["m_Elements"].size(), 1u);
  const OrderedJson& first = flare->defaults["m_Elements"][0];
  EXPECT_EQ(first["m_Size"], 0.5);
  EXPECT_EQ(first["m_Color"]["a"], 0.0);
  EXPECT_EQ(first["m_UseLightColor"], true);
  EXPECT_EQ(first["m_Rotate"], false);
  EXPECT_EQ(first["m_Zoom"], true);
  EXPECT_EQ(first["m_Fade"], true);

  const ClassLayout* lensFlare = layouts.Get(ClassID(LensFlare), error);
  ASSERT_NE(lensFlare, nullptr) << error;
  ExpectFields(lensFlare->tree,
               {{"m_Flare", "PPtr<Flare>", 1}, {"m_Color", "ColorRGBA", 1}, {"m_Brightness", "float", 0},
                {"m_IgnoreLayers", "BitField", 0}, {"m_Directional", "bool", 0}},
               "LensFlare");
  EXPECT_EQ(lensFlare->defaults["m_IgnoreLayers"]["m_Bits"], 6);
  EXPECT_EQ(lensFlare->defaults["m_Brightness"], 1.0);

  const ClassLayout* halo = layouts.Get(ClassID(Halo), error);
  ASSERT_NE(halo, nullptr) << error;
  ExpectFields(halo->tree, {{"m_Color", "ColorRGBA", 1}, {"m_Size", "float", 1}}, "Halo");
  const TypeTree* color = FindTypeTreeNodeByPath(halo->tree, "m_Color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->m_Version, 2);
  EXPECT_NE(color->m_MetaFlag & 0x2000, 0);
  // Unlike the ColorRGBA fields of the flare and lens flare, the halo colour is stored as one
  // packed 32-bit word under a single child named rgba.
  ASSERT_EQ(color->m_Children.size(), 1u);
  EXPECT_EQ(color->m_Children.front().m_Name, "rgba");
  EXPECT_EQ(color->m_Children.front().m_Type, "UInt32");
  // (128, 128, 128, 255) as one little-endian word: red in the low byte.
  EXPECT_EQ(halo->defaults["m_Color"]["rgba"], 0xFF808080u);
  EXPECT_EQ(halo->defaults["m_Size"], 5.0);
  for (int classID : {ClassID(FlareLayer), ClassID(HaloLayer)}) {
    const ClassLayout* layer = layouts.Get(classID, error);
    ASSERT_NE(layer, nullptr) << error;
    EXPECT_EQ(layer->tree.m_Children.back().m_Name, "m_Enabled") << classID;  // nothing of their own
  }
}

TEST(FlareStoredForm, AFileWrittenFromADescriptionLoadsBack) {
  EnsureGfxTestClassesRegistered();
  // Each object is keyed by pathID, and references with m_FileID 0 point within this file by path
  // ID. The game object lists the transform, lens flare and halo at paths 2, 3 and 4, and each of
  // them points back to path 1.
  const std::string description = R"({"objects": [
    {"class": "GameObject", "pathID": 1, "fields": {"m_Name": "Glow", "m_IsActive": 0, "m_Component": [
      {"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}},
      {"first": 123, "second": {"m_FileID": 0, "m_PathID": 3}},
      {"first": 122, "second": {"m_FileID": 0, "m_PathID": 4}}]}},
    {"class": "Transform", "pathID": 2, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1}}},
    {"class": "LensFlare", "pathID": 3, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1},
      "m_Flare": {"m_FileID": 0, "m_PathID": 5}, "m_Brightness": 2, "m_Directional": true,
      "m_IgnoreLayers": {"m_Bits": 0}}},
    {"class": "Halo", "pathID": 4, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1},
      "m_Color": {"rgba": 4278222976}, "m_Size": 3}},
    {"class": "Flare", "pathID": 5, "fields": {"m_Name": "Sun", "m_TextureLayout": 3, "m_UseFog": false,
      "m_Elements": [{"m_ImageIndex": 3, "m_Position": 0.5, "m_Size": 20,
                      "m_Color": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}, "m_UseLightColor": false,
                      "m_Rotate": true, "m_Zoom": false, "m_Fade": false},
                     {"m_ImageIndex": 1, "m_Position": 2, "m_Size": 5,
                      "m_Color": {"r": 0, "g": 0, "b": 1, "a": 1}}]}}
  ]})";
  ClassLayoutCache layouts;
  std::vector<uint8_t> bytes;
  std::string error;
  // The builder lays out each object through the layout cache and, on failure, returns false with
  // a message in error.
  ASSERT_TRUE(BuildSerializedFileFromText(description, layouts, bytes, error)) << error;
  const std::string path = TestTemporaryPath("glow.assets");
  {
    // The stream lives in its own block so that it is closed, and the bytes flushed to disk,
    // before the persistent manager reads the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(2));
  // The game object stays inactive: nothing joins a manager.
  LensFlare* lensFlare = static_cast<LensFlare*>(
      PPtr<Object>(persistent->GetInstanceIDFromPathAndPathID(path, 3)).Deref());
  // Dereferencing the instance ID made for path ID 3 of this file loads the lens flare from disk.
  ASSERT_NE(lensFlare, nullptr);
  ASSERT_EQ(lensFlare->GetClassID(), ClassID(LensFlare));
  EXPECT_EQ(lensFlare->GetBrightness(), 2.0f);
  EXPECT_TRUE(lensFlare->GetDirectional());
  // m_Bits 0 in the description arrives as an empty ignore mask.
  EXPECT_EQ(lensFlare->GetIgnoreLayers(), 0u);
  // The lens flare's reference to path ID 5 resolves to the flare stored in the same file.
  Flare* flare = lensFlare->GetFlare();
  ASSERT_NE(flare, nullptr);
  EXPECT_STREQ(flare->GetName(), "Sun");
  EXPECT_EQ(flare->GetTextureLayout(), 3);
  EXPECT_FALSE(flare->GetUseFog());
  ASSERT_EQ(flare->GetElements().size(), 2u);
  const FlareElement& a = flare->GetElements()[0];
  EXPECT_EQ(a.m_ImageIndex, 3u);
  EXPECT_EQ(a.m_Size, 20.0f);
  EXPECT_EQ(a.m_Color, ColorRGBA(1, 0.5f, 0.25f, 1));
  EXPECT_FALSE(a.m_UseLightColor);
  EXPECT_TRUE(a.m_Rotate);
  EXPECT_FALSE(a.m_Zoom);
  EXPECT_FALSE(a.m_Fade);
  const FlareElement& b = flare->GetElements()[1];
  EXPECT_EQ(b.m_ImageIndex, 1u);
  EXPECT_EQ(b.m_Position, 2.0f);
  EXPECT_EQ(b.m_Color, ColorRGBA(0, 0, 1, 1));
  float hx, hy;
  flare->GetHalfTexelSize(hx, hy);  // no texture
  EXPECT_EQ(hx, 0.0f);
  EXPECT_EQ(hy, 0.0f);
  Halo* halo = static_cast<Halo*>(PPtr<Object>(persistent->GetInstanceIDFromPathAndPathID(path, 4)).Deref());
  ASSERT_NE(halo, nullptr);
  // 4278222976 is 0xFF008080; read with red in the low byte, it gives red 0x80, green 0x80, blue 0
  // and alpha 0xFF.
  EXPECT_EQ(halo->GetColor(), ColorRGBA32(0x80, 0x80, 0x00, 0xFF));
  EXPECT_EQ(halo->GetSize(), 3.0f);
  // The handle is still 0, in line with the inactive game object adding nothing to a manager.
  EXPECT_EQ(halo->GetHandle(), 0);
  // The loaded objects are deleted while the persistent manager still exists; the manager goes
  // last.
  DeleteAllObjects();
  persistent.reset();
}

}  // namespace
