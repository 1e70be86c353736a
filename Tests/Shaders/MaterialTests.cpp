// Materials: the stored form of the saved properties, the setter rule, the
// runtime sheet over the shader's defaults, instancing and the queue a
// shader's level of detail freezes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// The declared defaults are _Color (1, 0.5, 0.25, 1), _Shininess 0.7 and a _MainTex texture. The
// Transparent queue tag reads back as queue 3000 in the tests below.
const char* kSurface =
    "Shader \"Surface\" { Properties { _Color (\"Color\", Color) = (1, 0.5, 0.25, 1) _Shininess (\"Shine\", "
    "Range (0, 1)) = 0.7 _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Tags { \"Queue\" = \"Transparent\" } "
    "Pass { Color [_Color] } } }";

// Only the object body is written, with no file header, into a memory cache. CompleteWriting
// flushes it, and the expectation reports a failed flush.
std::vector<uint8_t> WriteBody(Material& material) {
  std::vector<uint8_t> bytes;
  MemoryCacher cache(bytes, 0);
  BinaryWriteTransfer transfer;
  transfer.SetCache(cache);
  TransferObjectBody(material, transfer);
  EXPECT_TRUE(transfer.CompleteWriting());
  return bytes;
}

// The bytes are read into the body and then PostLoad runs with the file flag, as it would for a
// material loaded from disk.
void ReadBody(Material& material, std::vector<uint8_t> bytes) {
  MemoryCacher cache(bytes, bytes.size());
  BinaryReadTransfer transfer;
  transfer.SetCache(cache, 0, bytes.size());
  TransferObjectBody(material, transfer);
  material.PostLoad(kPostLoadFromFile);
}

int ID(const char* name) { return GetPropertyNameID(name); }

class MaterialTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    shader = MakeShader(kSurface);
  }
  // Tracked objects go into the fixture's objects list so they are cleaned up with it.
  Material* Track(Material* material) {
    objects.push_back(material);
    return material;
  }
  Material* NewMaterial() { return Track(Material::CreateMaterial(shader, 0)); }
  // The material comes straight from the factory, with no Reset and no shader.
  Material* EmptyMaterial() {
    Material* material = Track(static_cast<Material*>(Object::CreateInstance(ClassID(Material))));
    return material;
  }
  Shader* shader = nullptr;
};

TEST_F(MaterialTest, CreatedFromAShaderItSavesTheDeclaredDefaults) {
  Material* material = NewMaterial();
  EXPECT_STREQ(material->GetName(), "Surface");
  const KorvoPropertySheet& saved = material->GetSavedProperties();
  ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
  const KorvoTexEnv& env = saved.m_TexEnvs.at(ID("_MainTex"));
  EXPECT_EQ(env.m_Scale.x, 1.0f);
  EXPECT_EQ(env.m_Offset.y, 0.0f);
  EXPECT_TRUE(env.m_Texture.IsNull());
  EXPECT_EQ(saved.m_Floats.at(ID("_Shininess")), 0.7f);
  // Colours, but not the texture's derived companions.
  ASSERT_EQ(saved.m_Colors.size(), 1u);
  EXPECT_EQ(saved.m_Colors.at(ID("_Color")).g, 0.5f);
  // The shader's Transparent tag gives the material queue 3000.
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  EXPECT_EQ(material->GetPassCount(), 1);
  // Absent properties read as nothing.
  EXPECT_EQ(material->GetFloat(ID("_Nothing")), 0.0f);
  const ColorRGBA none = material->GetColor(ID("_Nothing"));
  EXPECT_EQ(none.r + none.g + none.b + none.a, 0.0f);
  EXPECT_EQ(material->GetTexture(ID("_Nothing")), nullptr);
}

TEST_F(MaterialTest, SettersPersistOnlyWhatIsSaved) {
  Material* material = NewMaterial();
  material->SetFloat(ID("_Shininess"), 0.25f);
  material->SetFloat(ID("_Undeclared"), 3.0f);
  // Index 3 is alpha here and index 1 is green, as the checks on a and g below show.
  material->SetColorIndexed(ID("_Color"), 3, 0.5f);
  // _Tint is not declared by the shader, so it lands only in the runtime sheet and is not saved.
  material->SetColorIndexed(ID("_Tint"), 1, 0.75f);
  material->SetMatrix(ID("_Warp"), Matrix4x4f::identity);
  EXPECT_EQ(material->GetFloat(ID("_Undeclared")), 3.0f);
  EXPECT_EQ(material->GetColor(ID("_Tint")).g, 0.75f);
  EXPECT_EQ(material->GetColor(ID("_Tint")).r, 0.0f);  // a new vector's other components are 0
  const KorvoPropertySheet& saved = material->GetSavedProperties();
  EXPECT_EQ(saved.m_Floats.at(ID("_Shininess")), 0.25f);
  EXPECT_EQ(saved.m_Floats.count(ID("_Undeclared")), 0u);
  EXPECT_EQ(saved.m_Colors.at(ID("_Color")).a, 0.5f);
  EXPECT_EQ(saved.m_Colors.count(ID("_Tint")), 0u);
  // PostLoad rebuilds the runtime sheet from the saved properties and the shader's declarations,
  // so undeclared and matrix values are dropped while the saved 0.25 stays.
  material->PostLoad(kPostLoadDefault);
  EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.25f);
  EXPECT_FALSE(material->HasProperty(ID("_Undeclared")));
  EXPECT_FALSE(material->HasProperty(ID("_Warp")));
}

TEST_F(MaterialTest, SavedPropertiesRoundTripByName) {
  Material* source = NewMaterial();
  source->SetFloat(ID("_Shininess"), 0.125f);
  // Component 0 is scale.x and component 3 is offset.y, matching the reads of m_Scale.x and
  // m_Offset.y below.
  source->SetTextureScaleOffsetComponent(ID("_MainTex"), 0, 2.0f);
  source->SetTextureScaleOffsetComponent(ID("_MainTex"), 3, 0.5f);
  source->SetTextureRotation(ID("_MainTex"), 45.0f);  // not stored
  const std::vector<uint8_t> bytes = WriteBody(*source);

  // The layout: name, shader, then each map as count and (name, value).
  ByteBuilder expected;
  // The shader reference is two ints: the shader's instance ID, as written with no file to remap
  // into, followed by 0.
  expected.String("Surface").Int32(shader->GetInstanceID()).Int32(0);
  // The texture entry holds a null texture reference (0, 0), scale (2, 1) and offset (0, 0.5); the
  // rotation has no field.
  expected.Int32(1).String("_MainTex").Int32(0).Int32(0).Float(2).Float(1).Float(0).Float(0.5f);
  expected.Int32(1).String("_Shininess").Float(0.125f);
  // The colour keeps the shader's default (1, 0.5, 0.25, 1) because no setter touched it.
  expected.Int32(1).String("_Color").Float(1).Float(0.5f).Float(0.25f).Float(1);
  EXPECT_EQ(bytes, expected.Bytes());

  Material* copy = EmptyMaterial();
  ReadBody(*copy, bytes);
  EXPECT_EQ(copy->GetShader(), shader);
  const KorvoTexEnv& env = copy->GetSavedProperties().m_TexEnvs.at(ID("_MainTex"));
  EXPECT_EQ(env.m_Scale.x, 2.0f);
  EXPECT_EQ(env.m_Offset.y, 0.5f);
  EXPECT_EQ(env.rotation, 0.0f);
  EXPECT_EQ(copy->GetFloat(ID("_Shininess")), 0.125f);
  EXPECT_EQ(copy->GetColor(ID("_Color")).b, 0.25f);
}

// "type name" per node, depth-first, with the version where it is not 1.
void DescribeTree(const TypeTree& node, std::string& out) {
  out += node.m_Type + " " + node.m_Name;
  // The version is printed only when it differs from 1, so the output reads "Material Base v3" and
  // "m_SavedProperties v2".
  if (node.m_Version != 1) out += " v" + std::to_string(node.m_Version);
  out += "; ";
  for (const TypeTree& child : node.m_Children) DescribeTree(child, out);
}

TEST_F(MaterialTest, TheStoredFormNamesPropertiesInPairs) {
  TypeTree tree;
  GenerateTypeTree(*NewMaterial(), &tree);
  std::string text;
  DescribeTree(tree, text);
  EXPECT_EQ(text,
            "Material Base v3; string m_Name; Array Array; SInt32 size; char data; PPtr<Shader> m_Shader; "
            "SInt32 m_FileID; SInt32 m_PathID; KorvoPropertySheet m_SavedProperties v2; "
            "map m_TexEnvs; Array Array; SInt32 size; pair data; FastPropertyName first; string name; Array Array; "
            "SInt32 size; char data; KorvoTexEnv second; PPtr<Texture> m_Texture; SInt32 m_FileID; SInt32 m_PathID; "
            "Vector2f m_Scale; float x; float y; Vector2f m_Offset; float x; float y; "
            "map m_Floats; Array Array; SInt32 size; pair data; FastPropertyName first; string name; Array Array; "
            "SInt32 size; char data; float second; "
            "map m_Colors; Array Array; SInt32 size; pair data; FastPropertyName first; string name; Array Array; "
            "SInt32 size; char data; ColorRGBA second; float r; float g; float b; float a; ");
}

TEST_F(MaterialTest, TheFirstOfTwoEqualNamesWinsAndUndeclaredNamesStayStored) {
  ByteBuilder bytes;
  bytes.String("Loaded").Int32(shader->GetInstanceID()).Int32(0);
  // The texture map is empty here, and the colour map after the floats is empty too.
  bytes.Int32(0);
  // Three float records arrive with _Shininess twice. The first value, 0.3, is kept, which leaves
  // two entries.
  bytes.Int32(3).String("_Shininess").Float(0.3f).String("_Shininess").Float(0.9f).String("_Legacy").Float(4);
  bytes.Int32(0);
  Material* material = EmptyMaterial();
  ReadBody(*material, bytes.Bytes());
  EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 2u);
  EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.3f);
  // _Legacy stays in the saved map, but PostLoad leaves it out of the runtime sheet because the
  // shader does not declare it.
  EXPECT_FALSE(material->HasProperty(ID("_Legacy")));
  // Not declared by the shader, still written out with the material.
  const std::vector<uint8_t> written = WriteBody(*material);
  const std::string text(written.begin(), written.end());
  EXPECT_NE(text.find("_Legacy"), std::string::npos);
  // The shader's default for what was not saved.
  EXPECT_EQ(material->GetColor(ID("_Color")).g, 0.5f);
}

TEST_F(MaterialTest, AnAbsurdPropertyCountIsRefused) {
  ByteBuilder bytes;
  bytes.String("Flood").Int32(shader->GetInstanceID()).Int32(0);
  bytes.Int32(0);
  // A count one above the limit makes the whole float map refused, even though every record is
  // well formed.
  const int count = kMaxSavedPropertiesPerKind + 1;
  bytes.Int32(count);
  for (int i = 0; i < count; ++i) bytes.String("_Flood" + std::to_string(i)).Float(1);
  bytes.Int32(0);
  Material* material = EmptyMaterial();
  ConsoleCapture console;
  ReadBody(*material, bytes.Bytes());
  EXPECT_EQ(console.Count("the saved properties are not loaded"), 1) << console.Text();
  // Nothing partial is kept: the float map stays empty.
  EXPECT_TRUE(material->GetSavedProperties().m_Floats.empty());
  // The names never reached the registry: the next new name takes the id
  // right after the last one registered before.
  const int before = GetPropertyNameID("_FreshNameA");
  EXPECT_STREQ(FastPropertyName::GetName(before + 1), "<noninit>");
}

TEST_F(MaterialTest, InstancesBelongToTheirRenderer) {
  Material* shared = NewMaterial();
  shared->SetFloat(ID("_Shininess"), 0.5f);
  Material* renderer = EmptyMaterial();  // any object stands in for the renderer
  Material* instance = Track(Material::GetInstantiated(shared, renderer, true));
  EXPECT_NE(instance, shared);
  EXPECT_STREQ(instance->GetName(), "Surface (Instance)");
  EXPECT_EQ(instance->GetOwnerInstanceID(), renderer->GetInstanceID());
  EXPECT_EQ(instance->GetFloat(ID("_Shininess")), 0.5f);
  EXPECT_EQ(instance->GetRenderQueue(), 3000);
  // An instance already owned by the same renderer is returned unchanged.
  EXPECT_EQ(Material::GetInstantiated(instance, renderer, true), instance);
  // Instantiating the shared material again makes another instance rather than reusing the first
  // one.
  Material* second = Track(Material::GetInstantiated(shared, renderer, true));
  EXPECT_NE(second, instance);
  // Without a renderer a shared material is its own instance.
  EXPECT_EQ(Material::GetInstantiated(shared, nullptr, true), shared);
  // Changing the instance leaves the shared material alone.
  instance->SetFloat(ID("_Shininess"), 0.1f);
  EXPECT_EQ(shared->GetFloat(ID("_Shininess")), 0.5f);
}

TEST_F(MaterialTest, AShadersLevelOfDetailFreezesItsMaterialsQueues) {
  Material* material = NewMaterial();
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  // Setting the same level changes nothing, so the raw queue keeps no frozen mark.
  shader->SetMaximumLOD(shader->GetMaximumLOD());  // unchanged: nothing happens
  EXPECT_EQ(material->GetRawRenderQueue(), 3000);
  shader->SetMaximumLOD(100);
  // Setting a new level sets the top bit of the raw queue as the frozen mark while the low bits
  // keep 3000; GetRenderQueue still answers 3000.
  EXPECT_EQ(unsigned(material->GetRawRenderQueue()), 0x80000000u | 3000u);
  // A new text with another queue reaches new materials, not the frozen one.
  shader->SetScript("Shader \"Surface\" { SubShader { Tags { \"Queue\" = \"Overlay\" } Pass { } } }");
  // PostLoad does not clear the frozen queue, even though the shader now asks for Overlay.
  material->PostLoad(kPostLoadDefault);
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  Material* later = NewMaterial();
  // A material made after the new text gets Overlay, which reads as 4000.
  EXPECT_EQ(later->GetRenderQueue(), 4000);
  // Another level freezes the new one and leaves the frozen one as it was.
  shader->SetMaximumLOD(50);
  EXPECT_EQ(unsigned(later->GetRawRenderQueue()), 0x80000000u | 4000u);
  EXPECT_EQ(unsigned(material->GetRawRenderQueue()), 0x80000000u | 3000u);
}

TEST_F(MaterialTest, WithoutAShaderTheDefaultShaderAnswers) {
  Material* material = EmptyMaterial();
  // Reset without a shader makes the material fall back to the default shader, whose compiled
  // shader is the error shader with one pass.
  material->Reset();
  EXPECT_EQ(material->GetShader(), Shader::GetDefault());
  EXPECT_EQ(material->GetShader()->GetIntShader(), Shader::GetErrorShader());
  EXPECT_EQ(material->GetPassCount(), 1);
  EXPECT_EQ(material->GetTag("RenderType", false, "none"), "none");
  // Falling back to the default shader does not add the material to that shader's users.
  EXPECT_TRUE(Shader::GetDefault()->GetMaterialUsers().empty());
}

TEST_F(MaterialTest, MaterialsFromShaderTextAndTheDefaultMaterial) {
  Material* material = Track(Material::CreateMaterialFromShaderText(
      "Shader \"FromText\" { Properties { _Glow (\"g\", Float) = 0.5 } SubShader { Pass { } } }", 0));
  Shader* own = material->GetShader();
  objects.insert(objects.begin(), own);
  EXPECT_EQ(own->GetShaderName(), "FromText");
  EXPECT_STREQ(material->GetName(), "FromText");
  EXPECT_EQ(material->GetFloat(GetPropertyNameID("_Glow")), 0.5f);
  // The shader built from the text has this material as its only user.
  EXPECT_EQ(own->GetMaterialUsers().Size(), 1u);

  Material* fallback = Material::GetDefault();
  EXPECT_EQ(Material::GetDefault(), fallback);
  EXPECT_EQ(fallback->GetHideFlags(), 13);
  EXPECT_EQ(fallback->GetShader(), Shader::GetDefault());
  // Destroying the default material is allowed: the next GetDefault builds a new one, which is
  // then tracked for cleanup.
  DestroySingleObject(fallback);
  EXPECT_NE(Material::GetDefault(), nullptr);  // made again after its destruction
  objects.push_back(Material::GetDefault());
}

TEST_F(MaterialTest, PropertyBlocksStopAtAnUnknownKind) {
  Material* material = NewMaterial();
  ByteBuilder block;
  // Each record is a property id, a kind and its floats. Kind 0 carries one float and kind 1
  // carries four.
  block.Int32(ID("_Shininess")).Int32(0).Float(0.9f);
  block.Int32(ID("_Color")).Int32(1).Float(0).Float(1).Float(0).Float(1);
  // Kind 3 is unknown, so reading stops there and _Never after it is never applied.
  block.Int32(ID("_After")).Int32(3).Float(7);
  block.Int32(ID("_Never")).Int32(0).Float(7);
  material->ApplyPropertyBlock(block.Bytes().data(), block.Bytes().size());
  EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.9f);
  EXPECT_EQ(material->GetColor(ID("_Color")).g, 1.0f);
  EXPECT_FALSE(material->HasProperty(ID("_Never")));
  // A block changes only the runtime sheet, and the saved value stays at the shader default 0.7.
  EXPECT_EQ(material->GetSavedProperties().m_Floats.at(ID("_Shininess")), 0.7f);
  // A record cut short by the used byte count is not read.
  ByteBuilder cut;
  // Kind 1 needs four floats but only one follows, so the record is not read and _Shininess stays
  // 0.9.
  cut.Int32(ID("_Shininess")).Int32(1).Float(5);
  material->ApplyPropertyBlock(cut.Bytes().data(), cut.Bytes().size());
  EXPECT_EQ(material->GetFloat(ID("_Shininess")), 0.9f);
}

}  // namespace
