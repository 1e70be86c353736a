// The built-in shader parameter names with their aliases, the device's
// record of their values, and how program texts are classified.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

TEST(BuiltinShaderParams, NamesFindTheirIndexAndAliasesTheirTarget) {
  enum Table { kTexture, kVector, kMatrix };
  struct Case {
    Table table;
    const char* name;
    int index;  // -1: not built in
  };
  const Case cases[] = {
      {kVector, "glstate_light2_position", 6},  {kVector, "glstate_light0_diffuse", 0},
      {kVector, "glstate_light3_attenuation", 15}, {kVector, "_Time", 48},
      {kVector, "white_TexelSize", 61},         {kVector, "_GUIClipTexture_TexelSize", 73},
      {kVector, "_ZBufferParams", 22},          {kVector, "korvo_LightColor0", 0},
      {kVector, "_time", -1},                   {kVector, "_Time ", -1},
      {kMatrix, "korvo_World2Shadow0", 2},      {kMatrix, "korvo_World2Shadow", 2},
      {kMatrix, "korvo_World2Shadow3", 5},      {kMatrix, "_LightMatrix0", 11},
      {kMatrix, "_worldToCamera", -1},          {kTexture, "gray", 3},
      {kTexture, "grey", 4},                    {kTexture, "korvo_LightmapInd", 10},
      {kTexture, "White", -1},                  {kTexture, "", -1},
  };
  for (const Case& c : cases) {
    int index = -7;
    bool found = false;
    // Each case queries only its own table, so the same name can be absent from one table and
    // present in another.
    if (c.table == kTexture) found = FindBuiltinTextureParam(c.name, &index);
    if (c.table == kVector) found = FindBuiltinVectorParam(c.name, &index);
    if (c.table == kMatrix) found = FindBuiltinMatrixParam(c.name, &index);
    EXPECT_EQ(found, c.index >= 0) << c.name;
    EXPECT_EQ(index, c.index >= 0 ? c.index : -7) << c.name;
  }
  // A null out-pointer is accepted when the name is found; a null name is simply not found.
  EXPECT_TRUE(FindBuiltinVectorParam("_SinTime", nullptr));
  EXPECT_FALSE(FindBuiltinVectorParam(nullptr, nullptr));
  // Names of aliased indices are the aliases' own.
  EXPECT_STREQ(BuiltinVectorParamName(80), "glstate_light2_position");
  EXPECT_STREQ(BuiltinMatrixParamName(13), "korvo_World2Shadow0");
  EXPECT_STREQ(BuiltinTextureParamName(8), "lightmap");
  // Name index 86 yields no name.
  EXPECT_EQ(BuiltinVectorParamName(86), nullptr);
  // Every name of a table finds an index whose name is a table entry.
  for (int i = 0; i < kBuiltinVectorParamNameCount; ++i) {
    int index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam(BuiltinVectorParamName(i), &index)) << i;
    EXPECT_LT(index, kBuiltinVectorParamCount) << i;
  }
  for (int i = 0; i < kBuiltinMatrixParamNameCount; ++i) {
    int index = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam(BuiltinMatrixParamName(i), &index)) << i;
    EXPECT_LT(index, kBuiltinMatrixParamCount) << i;
  }
}

TEST(BuiltinShaderParams, ValuesStartZeroWithLightPositionsAlongX) {
  BuiltinShaderParamValues values;
  values.SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
  values.SetMatrixParam(kShaderMatWorldToCamera, Matrix4x4f::identity);
  // Reset must clear the two values set just before it, not only untouched slots.
  values.Reset();
  for (int i = 0; i < kBuiltinVectorParamCount; ++i) {
    const Vector4f& v = values.GetVectorParam(i);
    // The four light-position vectors starting at kShaderVecLightPosition0 reset to (1, 0, 0, 0);
    // every other vector resets to all zeros.
    const bool position = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 4;
    EXPECT_EQ(v.x, position ? 1.0f : 0.0f) << i;
    EXPECT_EQ(v.y + v.z + v.w, 0.0f) << i;
  }
  for (int i = 0; i < kBuiltinMatrixParamCount; ++i)
    for (int e = 0; e < 16; ++e) EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0f) << i;
}

TEST(GpuProgramKinds, KnownHeadersAreSkippedAndOthersReported) {
  struct Case {
    std::string text;
    bool unrecognized;
    const char* error;  // the error-list message for a new text, or null
  };
  // Known prefixes are skipped silently. An unknown text is reported with its first ten characters
  // and " ...", e.g. "abcdefghijklmnopqrstuvwxy" gives "abcdefghij ..."; a shorter text such as
  // "!!GLE" appears whole.
  const std::vector<Case> cases = {
      {"!!GLES\nvoid main(){}", false, nullptr},
      {"!!ARBfp1.0 MOV result.color, fragment.color;", false, nullptr},
      {"3.0-!!ARBvp1.0 ...", false, nullptr},
      {"ps_3_0 dcl", false, nullptr},
      {"vs_dx11", false, nullptr},
      {"sce_fp_rsx code", false, nullptr},
      {"ps_4_0 dcl t0", true, "Unrecognized program string: ps_4_0 dcl ..."},
      {"abcdefghijklmnopqrstuvwxy", true, "Unrecognized program string: abcdefghij ..."},
      {"!!GLE", true, "Unrecognized program string: !!GLE ..."},
      {"", true, "Empty program string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUnrecognizedProgramText(c.text), c.unrecognized) << c.text;
    std::vector<ShaderErrorRecord> errors;
    // No case here produces a program; the only difference between cases is whether an error
    // record is added.
    EXPECT_EQ(CreateGpuProgram(c.text, &errors), nullptr) << c.text;
    ASSERT_EQ(errors.size(), c.error ? 1u : 0u) << c.text;
    if (c.error) {
      EXPECT_EQ(errors[0].message, c.error);
      EXPECT_EQ(errors[0].line, -1);
      EXPECT_FALSE(errors[0].warning);
    }
    // The same text again is a cache hit and reports nothing more.
    const int hits = GetGpuProgramCache().hits;
    errors.clear();
    EXPECT_EQ(CreateGpuProgram(c.text, &errors), nullptr);
    EXPECT_TRUE(errors.empty()) << c.text;
    EXPECT_EQ(GetGpuProgramCache().hits, hits + 1);
  }
  ConsoleCapture console;
  // ATIfs text counts as recognised but prints a notice on the console instead of an error record.
  EXPECT_FALSE(IsUnrecognizedProgramText("!!ATIfs1.0 x"));
  EXPECT_EQ(console.Count("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"), 1);
  std::vector<ShaderErrorRecord> errors;
  // "!!error" goes only to the console: it writes the disabling message and leaves the error list
  // empty.
  CreateGpuProgram("!!error", &errors);
  EXPECT_EQ(console.Count("Shader had programs with errors, disabling subshader\n"), 1);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(IsGpuProgramSupported());
}

}  // namespace
