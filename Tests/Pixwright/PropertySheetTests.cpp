// Property sheets and texture environments over real textures: the "_ST"
// and "_TexelSize" companions, placement and the texture matrix, the value
// lookups with their fallbacks, the search for the environment that feeds a
// stage, and what copies and dying textures leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Tests/Pixwright/SheetTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

using Pixwright::PropertySheet;
using Pixwright::TexEnv;

namespace {

// Every lookup below goes through this wrapper, so the tests rely on the same string giving the
// same ID on each call.
int32_t ID(const char* name) { return GetPropertyNameID(name); }

// Reads only what this sheet stores itself, not the global sheet or the device built-ins. A
// missing vector comes back as (-99, -99, -99, -99), so an expectation fails visibly instead of
// dereferencing null.
Vector4f StoredVector(const PropertySheet& sheet, const char* name) {
  const Vector4f* value = sheet.FindVector(ID(name));
  return value ? *value : Vector4f(-99, -99, -99, -99);
}

// Evaluates the expression once into v_ and checks each component within 1e-5, tagging failures
// with the expression's text. The do-while(0) makes the macro a single statement.
#define EXPECT_VEC4(actual, ex, ey, ez, ew)                                                       \
  do {                                                                                          \
    const Vector4f v_ = (actual);                                                               \
    EXPECT_NEAR(v_.x, ex, 1e-5f) << #actual;                                                    \
    EXPECT_NEAR(v_.y, ey, 1e-5f) << #actual;                                                    \
    EXPECT_NEAR(v_.z, ez, 1e-5f) << #actual;                                                    \
    EXPECT_NEAR(v_.w, ew, 1e-5f) << #actual;                                                    \
  } while (0)

// (u, v) through a texture matrix.
Vector2f Map(const Matrix4x4f& m, float u, float v) {
  // The input is a point with z = 0, so the matrix's translation column applies; only x and y are
  // kept.
  const Vector3f p = m.MultiplyPoint3(Vector3f(u, v, 0.0f));
  return Vector2f(p.x, p.y);
}

// Builds the record a shader declaration would give a texture property. The default name and
// matrix name are empty unless passed.
Pixwright::ParserTextureProperty Declared(int dimension, const char* defaultName = "", const char* matrix = "") {
  Pixwright::ParserTextureProperty property;
  property.dimension = dimension;
  property.defaultName = defaultName;
  property.matrixName = matrix;
  return property;
}

}  // namespace

TEST_F(SheetTest, TextureCompanionsAreCreatedThenFilledAndResetByANullTexture) {
  PropertySheet sheet;
  // Creating the slot alone already stores neutral companions: a "_ST" of scale (1, 1) and offset
  // (0, 0), and a texel size of all ones.
  sheet.GetOrCreateTexture(ID("_MainTex"));
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 1, 1, 0, 0);
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1);

  // The texel size expected below reads back 1/4, 1/2, 4 and 2.
  SheetTestTexture* texture = MakeTexture(2, 4, 2);
  texture->SetUVScaleAndNotify(0.5f, 0.75f);
  TexEnv& env = sheet.SetTextureWithPlacement(ID("_MainTex"), texture, 2, 2, 0.1f, 0.2f, 0, 0, 0);
  // "_ST" scale is placement scale times UV scale: 2 * 0.5 = 1 and 2 * 0.75 = 1.5. The offset 0.1,
  // 0.2 is stored unscaled.
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 1, 1.5f, 0.1f, 0.2f);
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_TexelSize"), 0.25f, 0.5f, 4, 2);
  EXPECT_EQ(env.textureName, texture->GetTextureID());
  EXPECT_EQ(env.effectiveTextureName, texture->GetTextureID());
  EXPECT_EQ(env.dimension, 2);
  EXPECT_EQ(texture->GetEnvironments().Size(), 1u);

  // The texture's later UV-scale changes rewrite "_ST" in place.
  texture->SetUVScaleAndNotify(1, 1);
  // With a UV scale of 1, the stored scale is the bare placement: 2 * 1 = 2, and the offset is
  // untouched.
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 2, 2, 0.1f, 0.2f);

  // A null texture resets both companions to neutral. It also clears the environment's names and
  // its dimension.
  sheet.SetTexture(ID("_MainTex"), nullptr);
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 1, 1, 0, 0);
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1);
  EXPECT_EQ(env.textureName, 0u);
  EXPECT_EQ(env.effectiveTextureName, 0u);  // no default texture
  EXPECT_EQ(env.dimension, 0);
}

TEST_F(SheetTest, CompanionsOfBuiltinNamesAreTheDevicesVectors) {
  // "white_TexelSize" is a built-in vector: the sheet stores no value of its own.
  PropertySheet sheet;
  // The device's texel-size vector below expects 1/8 = 0.125, 1/16 = 0.0625, 8 and 16.
  SheetTestTexture* texture = MakeTexture(2, 8, 16);
  sheet.SetTexture(ID("white"), texture);
  int index = 0;
  ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", &index));
  // The texel size goes only to the device slot found above. "_ST" is still stored on the sheet as
  // usual.
  EXPECT_EQ(sheet.FindVector(ID("white_TexelSize")), nullptr);
  EXPECT_VEC4(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index), 0.125f, 0.0625f, 8, 16);
  EXPECT_VEC4(StoredVector(sheet, "white_ST"), 1, 1, 0, 0);
}

TEST_F(SheetTest, ANullTextureFallsBackToTheDefaultTexturesName) {
  SheetTestTexture* white = MakeTexture();
  SheetTestTexture* fallback = MakeTexture();
  int whiteIndex = 0;
  ASSERT_TRUE(FindBuiltinTextureParam("white", &whiteIndex));
  // Binding the white texture into the built-in "white" environment lets a default name of "white"
  // resolve to it.
  TexEnv::AssignTexture(*Pixwright::GetBuiltinTexEnv(whiteIndex), white, nullptr);
  Pixwright::GetGlobalProperties().SetTexture(ID("_Fallback"), fallback);

  struct Case {
    const char* defaultName;
    unsigned want;
  };
  // The three cases are a built-in name, a name held only by the global sheet, and a name found
  // nowhere, which leaves 0.
  const Case cases[] = {{"white", white->GetTextureID()}, {"_Fallback", fallback->GetTextureID()}, {"_Nothing", 0}};
  for (const Case& c : cases) {
    PropertySheet sheet;
    TexEnv& env = *sheet.GetOrCreateTexture(ID("_Tex")).texEnv;
    env.InitFromParser(Declared(2, c.defaultName));
    // A real texture is assigned first so that the null assignment goes through the reset path.
    // That path clears textureName but gives effectiveTextureName the default's name.
    sheet.SetTexture(ID("_Tex"), MakeTexture());
    sheet.SetTexture(ID("_Tex"), nullptr);
    EXPECT_EQ(env.textureName, 0u) << c.defaultName;
    EXPECT_EQ(env.effectiveTextureName, c.want) << c.defaultName;
  }
}

TEST_F(SheetTest, DimensionMismatchIsReportedAndTheTextureBoundAnyway) {
  struct Case {
    int propertyDimension, textureDimension;
    bool placement;
    const char* message;  // null: nothing reported
    const char* location;
  };
  // Cube (4) and 3D (3) textures put into a 2D property are reported with different wording, and
  // the placement setter reports from its own location. A property of dimension 5 takes a cube
  // without a message, as does a matching dimension 4.
  const Case cases[] = {
      {2, 4, false, "Error assigning cubemap texture to 2D texture property '_Cube': Dimensions must match",
       "(Filename: External/pixwright/Library/properties Line: 104)"},
      {2, 3, true, "Error assigning 3D texture to 2D texture property '_Cube': Dimensions must match",
       "(Filename: External/pixwright/Library/properties Line: 154)"},
      {5, 4, false, nullptr, nullptr},
      {4, 4, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    PropertySheet sheet;
    sheet.GetOrCreateTexture(ID("_Cube")).texEnv->InitFromParser(Declared(c.propertyDimension));
    SheetTestTexture* texture = MakeTexture(c.textureDimension);
    ConsoleCapture console;
    TexEnv& env = c.placement ? sheet.SetTextureWithPlacement(ID("_Cube"), texture, 1, 1, 0, 0, 0, 0, 0)
                              : sheet.SetTexture(ID("_Cube"), texture);
    if (c.message) {
      EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
      EXPECT_NE(console.Text().find(c.location), std::string::npos) << console.Text();
    } else {
      EXPECT_EQ(console.Text(), "");
    }
    // Even after a reported mismatch the texture is bound. The environment takes the texture's
    // dimension, not the declared one.
    EXPECT_EQ(env.textureName, texture->GetTextureID());
    EXPECT_EQ(env.dimension, c.textureDimension);
  }

  // The built-in environments say the same without a property name.
  TexEnv builtin;
  // Set directly, with no property name, so the expected message has no quoted name.
  builtin.propertyDimension = 2;
  ConsoleCapture console;
  TexEnv::AssignTexture(builtin, MakeTexture(4), nullptr);
  EXPECT_NE(console.Text().find("Error assigning cubemap texture to 2D texture property: Dimensions must match"),
            std::string::npos)
      << console.Text();
  EXPECT_NE(console.Text().find("(Filename: External/pixwright/Library/texenv Line: 318)"), std::string::npos);
}

TEST_F(SheetTest, PlacementGivesTheTextureMatrix) {
  struct Case {
    float sx, sy, ox, oy, px, py, degrees;
    float u, v, wantU, wantV;
    bool identity;
  };
  // Trace of the first case: (1, 0.5) lies 0.5 right of the pivot and lands 0.5 below it at (0.5,
  // 0). In the fourth case, (1, 1) sits 0.5 from the pivot on each axis and is scaled to 1.0 away,
  // giving 1.5. The last case checks that values this close to neutral still count as identity.
  const Case cases[] = {
      {1, 1, 0, 0, 0.5f, 0.5f, 90, 1, 0.5f, 0.5f, 0, false},   // quarter turn about the centre
      {1, 1, 0, 0, 0.5f, 0.5f, 180, 0, 0, 1, 1, false},        // half turn about the centre
      {2, 3, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1.5f, false},       // scale about the origin
      {2, 2, 0, 0, 0.5f, 0.5f, 0, 1, 1, 1.5f, 1.5f, false},    // scale about the pivot
      {1, 1, 0.25f, -0.5f, 0, 0, 0, 0, 0, 0.25f, -0.5f, false},
      {1.0000001f, 1, 0.0000001f, 0, 0.5f, 0.5f, 0, 0.3f, 0.7f, 0.3f, 0.7f, true},  // within 1e-6 of neutral
  };
  for (const Case& c : cases) {
    PropertySheet sheet;
    TexEnv& env = sheet.SetTextureWithPlacement(ID("_MainTex"), MakeTexture(), c.sx, c.sy, c.ox, c.oy, c.px, c.py,
                                                c.degrees);
    const Vector2f mapped = Map(env.matrix, c.u, c.v);
    EXPECT_NEAR(mapped.x, c.wantU, 1e-5f) << c.degrees << " " << c.sx;
    EXPECT_NEAR(mapped.y, c.wantV, 1e-5f) << c.degrees << " " << c.sx;
    EXPECT_EQ(env.matrixIsIdentity, c.identity) << c.degrees << " " << c.sx;
    // Whatever the placement, the z and w diagonal entries stay 1.
    EXPECT_EQ(env.matrix[15], 1.0f);
    EXPECT_EQ(env.matrix[10], 1.0f);
  }
}

TEST_F(SheetTest, ComponentSetterWithoutRotationSkipsThePivot) {
  PropertySheet sheet;
  SheetTestTexture* texture = MakeTexture();
  // The texture's UV scale reaches "_ST" but not the environment's matrix, as the expectations
  // below show.
  texture->SetUVScaleAndNotify(0.5f, 0.25f);
  TexEnv& env = sheet.SetTextureWithPlacement(ID("_MainTex"), texture, 1, 1, 0, 0, 0.5f, 0.5f, 0);
  // Components 0 and 1 are the x and y scale, and component 3 is the y offset. The matrix gets the
  // bare values 2, 2 and 0.125. "_ST" gets the scales times the UV scale: 2 * 0.5 = 1 and 2 * 0.25
  // = 0.5.
  sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 0, 2);
  sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 1, 2);
  sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 3, 0.125f);
  EXPECT_FALSE(env.matrixIsIdentity);
  EXPECT_EQ(env.matrix[0], 2.0f);
  EXPECT_EQ(env.matrix[5], 2.0f);
  EXPECT_EQ(env.matrix[12], 0.0f);  // the offset, not 0.5 - 0.5 * 2
  EXPECT_EQ(env.matrix[13], 0.125f);
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 1, 0.5f, 0, 0.125f);

  // Once rotated, the full matrix (with the pivot) is recomputed.
  sheet.SetTextureRotation(ID("_MainTex"), 90);
  sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 3, 0);
  const Vector2f centre = Map(env.matrix, 0.5f, 0.5f);
  EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

TEST_F(SheetTest, LookupsFallBackFromTheSheetToTheGlobalSheetToNeutral) {
  PropertySheet sheet;
  PropertySheet& global = Pixwright::GetGlobalProperties();
  sheet.SetFloat(ID("_Both"), 1);
  global.SetFloat(ID("_Both"), 2);
  global.SetFloat(ID("_GlobalOnly"), 3);
  sheet.SetVector(ID("_Color"), Vector4f(1, 2, 3, 4));
  global.SetVector(ID("_GlobalColor"), Vector4f(5, 6, 7, 8));
  // Setting one component of an absent vector creates it with the other components zero, giving
  // (0, 0, 9, 0).
  sheet.SetVectorComponent(ID("_Partial"), 2, 9);
  Matrix4x4f scaled = Matrix4x4f::identity;
  scaled[0] = 3;
  global.SetMatrix(ID("_GlobalMatrix"), scaled);

  EXPECT_EQ(Pixwright::GetFloatProperty(&sheet, ID("_Both")), 1);
  EXPECT_EQ(Pixwright::GetFloatProperty(&sheet, ID("_GlobalOnly")), 3);
  // A null sheet skips straight to the global sheet.
  EXPECT_EQ(Pixwright::GetFloatProperty(nullptr, ID("_Both")), 2);
  // A name missing from both sheets reads as 0, and so does the ID -1. Missing vectors read as
  // zero and missing matrices as identity.
  EXPECT_EQ(Pixwright::GetFloatProperty(&sheet, ID("_Missing")), 0);
  EXPECT_EQ(Pixwright::GetFloatProperty(&sheet, -1), 0);
  EXPECT_VEC4(Pixwright::GetVectorProperty(&sheet, ID("_Color")), 1, 2, 3, 4);
  EXPECT_VEC4(Pixwright::GetVectorProperty(&sheet, ID("_GlobalColor")), 5, 6, 7, 8);
  EXPECT_VEC4(Pixwright::GetVectorProperty(&sheet, ID("_Partial")), 0, 0, 9, 0);
  EXPECT_VEC4(Pixwright::GetVectorProperty(&sheet, ID("_Missing")), 0, 0, 0, 0);
  EXPECT_EQ(Pixwright::GetMatrixProperty(&sheet, ID("_GlobalMatrix"))[0], 3);
  EXPECT_TRUE(CompareApproximately(Pixwright::GetMatrixProperty(&sheet, ID("_Missing")), Matrix4x4f::identity, 1e-6f));
  // HasProperty looks only at this sheet, so a value held only globally is not seen.
  EXPECT_TRUE(sheet.HasProperty(ID("_Partial")));
  EXPECT_FALSE(sheet.HasProperty(ID("_GlobalColor")));

  // Built-in names read the device, whatever the sheets hold.
  BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
  // Built-in names are read from the device first: the sheet's (9, 9, 9, 9) is ignored.
  // "_Projector" reads the device's projector matrix.
  builtins.SetVectorParam(kShaderVecFogColor, Vector4f(0.5f, 0.25f, 0.125f, 1));
  Matrix4x4f projector = Matrix4x4f::identity;
  projector[12] = 7;
  builtins.SetMatrixParam(kShaderMatProjector, projector);
  sheet.SetVector(ID("korvo_FogColor"), Vector4f(9, 9, 9, 9));
  EXPECT_VEC4(Pixwright::GetVectorProperty(&sheet, ID("korvo_FogColor")), 0.5f, 0.25f, 0.125f, 1);
  EXPECT_EQ(Pixwright::GetMatrixProperty(&sheet, ID("_Projector"))[12], 7);
}

TEST_F(SheetTest, TheStageSearchesBuiltinsSheetDefaultNameGlobalThenTheDefault) {
  SheetTestTexture* white = MakeTexture();
  SheetTestTexture* own = MakeTexture();
  SheetTestTexture* named = MakeTexture();
  SheetTestTexture* global = MakeTexture();
  SheetTestTexture* cube = MakeTexture(4);
  int whiteIndex = 0;
  ASSERT_TRUE(FindBuiltinTextureParam("white", &whiteIndex));
  TexEnv::AssignTexture(*Pixwright::GetBuiltinTexEnv(whiteIndex), white, nullptr);
  PropertySheet& globalSheet = Pixwright::GetGlobalProperties();
  globalSheet.SetTexture(ID("_Named"), named);
  globalSheet.SetTexture(ID("_GlobalTex"), global);

  PropertySheet sheet;
  sheet.SetTexture(ID("_Own"), own);
  // The sheet keeps an environment for this name but no texture in it. The stage search therefore
  // moves on to the global sheet.
  sheet.SetTexture(ID("_GlobalTex"), nullptr);  // no texture here: the global one feeds the stage
  // Dimension 5 with default name "_Named" and no texture: the default name is resolved through
  // the global sheet. The next line does the same with the built-in "white".
  sheet.GetOrCreateTexture(ID("_Defaulted")).texEnv->InitFromParser(Declared(5, "_Named"));
  sheet.GetOrCreateTexture(ID("_WhiteDefault")).texEnv->InitFromParser(Declared(5, "white"));
  sheet.SetTexture(ID("_Cube"), cube);

  struct Case {
    const char* property;
    int requiredDimension;
    unsigned want;  // 0: the default environment of the required dimension
  };
  // A required dimension of 5 takes the 2D "_Own" and the cube alike. A required 2 rejects the
  // cube and yields the 2D default environment. A name found nowhere yields the default
  // environment of whichever dimension was asked.
  const Case cases[] = {
      {"white", 5, white->GetTextureID()},     {"_Own", 5, own->GetTextureID()},
      {"_Own", 2, own->GetTextureID()},         {"_Defaulted", 5, named->GetTextureID()},
      {"_WhiteDefault", 5, white->GetTextureID()}, {"_GlobalTex", 5, global->GetTextureID()},
      {"_Cube", 5, cube->GetTextureID()},       {"_Cube", 2, 0},
      {"_Nowhere", 5, 0},                       {"_Nowhere", 3, 0},
  };
  for (const Case& c : cases) {
    TexEnv& env = Pixwright::GetTexEnvForStage(&sheet, ID(c.property), c.requiredDimension);
    if (c.want)
      EXPECT_EQ(env.textureName, c.want) << c.property << " " << c.requiredDimension;
    else
      EXPECT_EQ(&env, &Pixwright::GetDefaultTexEnv(c.requiredDimension)) << c.property << " " << c.requiredDimension;
  }

  // "_Named" is found through the global sheet with its texture's dimension 2. A name found
  // nowhere reports -1 for both the dimension and texGenMode.
  EXPECT_EQ(Pixwright::GetTexEnvInfo(&sheet, ID("_Cube")).dimension, 4);
  EXPECT_EQ(Pixwright::GetTexEnvInfo(&sheet, ID("_Named")).dimension, 2);
  EXPECT_EQ(Pixwright::GetTexEnvInfo(&sheet, ID("_Nowhere")).dimension, -1);
  EXPECT_EQ(Pixwright::GetTexEnvInfo(&sheet, ID("_Nowhere")).texGenMode, -1);

  // Nothing anywhere: the stage binds the neutral default texture as 2D.
  SetDefaultTextureIDForDimension(5, 4242);
  Pixwright::TextureStage stage;
  stage.textureProperty = ID("_Nowhere");
  Pixwright::TextureUnitRecord record;
  stage.GetTexEnv(&sheet).PrepareStage(stage.textureProperty, &sheet, record);
  EXPECT_EQ(record.textureName, 4242u);
  EXPECT_EQ(record.Dimension(), 2);
  EXPECT_EQ(record.propertyID, stage.textureProperty);
}

TEST_F(SheetTest, PreparingAStageFoldsTheUVScaleMatrixPropertyAndBias) {
  PropertySheet sheet;
  SheetTestTexture* texture = MakeTexture();
  texture->SetUVScaleAndNotify(0.5f, 0.75f);
  texture->GetSettings().m_MipBias = -0.5f;
  texture->NotifyMipBias();
  // "_ST" is (2 * 0.5, 2 * 0.75) = (1, 1.5), with the offset 0.25 left unscaled.
  TexEnv& env = sheet.SetTextureWithPlacement(ID("_MainTex"), texture, 2, 2, 0.25f, 0, 0, 0, 0);
  // Set by hand here, so the record's TexGenMode below can only come from the environment.
  env.texGenMode = 3;
  EXPECT_VEC4(StoredVector(sheet, "_MainTex_ST"), 1, 1.5f, 0.25f, 0);

  Pixwright::TextureUnitRecord record;
  // The record's matrix applies the placement first and then the UV scale, offset included. So (1,
  // 1) goes to (2 + 0.25, 2) and then to (1.125, 1.5), unlike "_ST", whose offset is unscaled.
  env.PrepareStage(ID("_MainTex"), &sheet, record);
  EXPECT_FALSE(record.matrixIsIdentity);
  EXPECT_EQ(record.TexGenMode(), 3);
  EXPECT_EQ(record.Dimension(), 2);
  // The bias reaches the record only because NotifyMipBias was called after changing the settings.
  EXPECT_EQ(record.mipBias, -0.5f);
  const Vector2f mapped = Map(record.matrix, 1, 1);
  EXPECT_NEAR(mapped.x, (2 * 1 + 0.25f) * 0.5f, 1e-6f);
  EXPECT_NEAR(mapped.y, 2 * 0.75f, 1e-6f);

  // A stage matrix property replaces the placement; the UV scale still applies.
  Matrix4x4f shifted = Matrix4x4f::identity;
  shifted[13] = 1;
  sheet.SetMatrix(ID("_StageMatrix"), shifted);
  Pixwright::TextureStage stage;
  stage.textureProperty = ID("_MainTex");
  stage.matrixProperty = ID("_StageMatrix");
  // The matrix property does not change which environment feeds the stage. It only changes what
  // PrepareStage writes.
  TexEnv& fed = stage.GetTexEnv(&sheet);
  EXPECT_EQ(&fed, &env);
  fed.PrepareStage(stage.textureProperty, &sheet, record);
  EXPECT_FALSE(record.matrixIsIdentity);
  // (0, 0) is first shifted to (0, 1) by the stage matrix and then scaled to (0, 0.75). The
  // placement's scale 2 plays no part.
  const Vector2f moved = Map(record.matrix, 0, 0);
  EXPECT_NEAR(moved.x, 0, 1e-6f);
  EXPECT_NEAR(moved.y, 0.75f, 1e-6f);

  // A plain environment stays identity.
  TexEnv plain;
  // Assigned by ID with an empty VectorLocation, so no placement or "_ST" is involved and the
  // record stays identity.
  plain.SetTexture(texture->GetTextureID(), 2, nullptr, Pixwright::VectorLocation());
  plain.PrepareStage(ID("_Plain"), &sheet, record);
  EXPECT_TRUE(record.matrixIsIdentity);
  EXPECT_EQ(record.textureName, texture->GetTextureID());
}

TEST_F(SheetTest, CopiesAreDeepAndFollowTheTexture) {
  SheetTestTexture* texture = MakeTexture(2, 8, 8);
  PropertySheet copy;
  {
    PropertySheet source;
    source.SetFloat(ID("_Shininess"), 0.5f);
    source.SetVector(ID("_Color"), Vector4f(1, 0, 0, 1));
    source.SetMatrix(ID("_Matrix"), Matrix4x4f::identity);
    source.SetTextureWithPlacement(ID("_MainTex"), texture, 3, 3, 0.5f, 0, 0, 0, 0);
    // The copy is taken before the source changes. The later float and texture changes to the
    // source do not reach it.
    copy.CopyFrom(source);
    source.SetFloat(ID("_Shininess"), 0.25f);
    source.SetTexture(ID("_MainTex"), nullptr);
    // Both environments are counted even after the source's null assignment. The count drops to 1
    // only when the source sheet is destroyed.
    EXPECT_EQ(texture->GetEnvironments().Size(), 2u);
    EXPECT_EQ(copy.GetMemorySize(), 8 + 20 * 3 + 68 + 16 + 96);  // "_ST" and "_TexelSize" are vectors too
  }
  // The source's environment left the texture's list with the source.
  EXPECT_EQ(texture->GetEnvironments().Size(), 1u);
  EXPECT_EQ(*copy.FindFloat(ID("_Shininess")), 0.5f);
  TexEnv* env = copy.GetTexEnv(ID("_MainTex"));
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->textureName, texture->GetTextureID());
  EXPECT_EQ(env->scale.x, 3.0f);
  EXPECT_VEC4(StoredVector(copy, "_MainTex_ST"), 3, 3, 0.5f, 0);
  EXPECT_VEC4(StoredVector(copy, "_MainTex_TexelSize"), 0.125f, 0.125f, 8, 8);

  // The copy's "_ST" follows the texture's UV scale like the original's.
  texture->SetUVScaleAndNotify(0.5f, 0.5f);
  // The copy's environment is linked to the texture too: the new UV scale gives 3 * 0.5 = 1.5, and
  // the offset 0.5 stays.
  EXPECT_VEC4(StoredVector(copy, "_MainTex_ST"), 1.5f, 1.5f, 0.5f, 0);

  // A texture that dies leaves the environment its old name.
  DestroySingleObject(texture);
  textures.clear();
  // The dead texture leaves its old nonzero name behind, and the environment is unlinked from any
  // texture list.
  EXPECT_NE(env->textureName, 0u);
  EXPECT_FALSE(env->textureLink.IsInList());
}

TEST_F(SheetTest, DirectDrawingInfoLeavesTheTextureList) {
  PropertySheet sheet;
  SheetTestTexture* texture = MakeTexture();
  TexEnv& env = sheet.SetTexture(ID("_MainTex"), texture);
  // The direct info sets the effective name and the UV scale itself, leaving textureName alone. It
  // also unlinks the environment, so later changes to the texture's UV scale no longer reach it.
  env.SetTextureInfo(77, 0.5f, 2);
  EXPECT_EQ(env.effectiveTextureName, 77u);
  EXPECT_EQ(env.textureName, texture->GetTextureID());
  EXPECT_FALSE(env.textureLink.IsInList());
  EXPECT_EQ(env.uvScaleU, 0.5f);
  EXPECT_EQ(env.uvScaleV, 2.0f);
  texture->SetUVScaleAndNotify(0.25f, 0.25f);
  EXPECT_EQ(env.uvScaleU, 0.5f);
  EXPECT_EQ(texture->GetEnvironments().Size(), 0u);
}
