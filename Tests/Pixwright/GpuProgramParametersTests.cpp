// The parameter records of a GPU program variant: state-matrix names fill
// their slots, other names bind property ids, and the value buffer grows
// by 64, 16 and 80 bytes per matrix, vector and texture parameter.
#include <gtest/gtest.h>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/GpuProgramParameters.h"

namespace {

using Pixwright::GpuProgramParameters;
using Pixwright::StateMatrixSlot;

// Each name gets fresh zeroed slots. A recognised name writes {9, 4, 3} only into its slot and
// returns true; any other name writes nothing and returns false. Matching is case-sensitive, so
// the upper-case mvp row fails. texture7 takes slot 14 while texture8 is refused.
TEST(GpuProgramParameters, StateMatricesTakeSlotsAndOtherNamesBindProperties) {
  struct Case {
    const char* name;
    int slot;  // -1: not a state matrix
  } cases[] = {{"glstate_matrix_mvp", 0},       {"_Object2World", 2},          {"_World2Object", 4},
               {"glstate_matrix_texture7", 14}, {"glstate_matrix_texture8", -1}, {"GLSTATE_MATRIX_MVP", -1},
               {"_WorldToCamera", -1}};
  for (const Case& c : cases) {
    StateMatrixSlot slots[Pixwright::kStateMatrixCount] = {};
    EXPECT_EQ(Pixwright::FindStateMatrixParam(slots, c.name, 9, 4, 3), c.slot >= 0) << c.name;
    for (int i = 0; i < Pixwright::kStateMatrixCount; ++i) {
      const StateMatrixSlot want = i == c.slot ? StateMatrixSlot{9, 4, 3} : StateMatrixSlot{};
      EXPECT_TRUE(slots[i] == want) << c.name << " slot " << i;
    }
  }

  GpuProgramParameters params;
  // A state-matrix parameter fills only its slot (projection is slot 3). It adds no matrix record
  // and no value bytes.
  params.AddMatrixParam(0, "glstate_matrix_projection", 4, 4);
  EXPECT_EQ(params.GetValuesSize(), 0);
  EXPECT_TRUE(params.GetMatrixParams().empty());
  EXPECT_TRUE(params.GetStateMatrices()[3] == (StateMatrixSlot{0, 4, 4}));
  params.AddMatrixParam(4, "_WorldToCamera", 4, 4);
  params.AddMatrixParam(8, "_GpuParamsTestMatrix", 3, 4);
  params.AddVectorParam(12, 4, "_GpuParamsTestColor");
  params.AddVectorParam(13, 1, "_Time");
  params.AddTextureParam(0, "_GpuParamsTestTex", 2);
  // Two matrices at 64 bytes (the 3 × 4 one still counts 64), two vectors at 16 (the size-1 _Time
  // still counts 16) and one texture at 80: 128 + 32 + 80 = 240.
  EXPECT_EQ(params.GetValuesSize(), 2 * 64 + 2 * 16 + 80);
  ASSERT_EQ(params.GetMatrixParams().size(), 2u);
  EXPECT_EQ(params.GetMatrixParams()[0].propertyID, GetPropertyNameID("_WorldToCamera"));  // a built-in matrix id
  EXPECT_EQ(params.GetMatrixParams()[1].registerIndex, 8);
  EXPECT_EQ(params.GetMatrixParams()[1].propertyID, GetPropertyNameID("_GpuParamsTestMatrix"));
  ASSERT_EQ(params.GetVectorParams().size(), 2u);
  // _Time binds to the built-in vector id 48, not a serial id.
  EXPECT_EQ(params.GetVectorParams()[1].propertyID, static_cast<int32_t>(kPropertyNameBuiltinVector | 48));
  EXPECT_EQ(params.GetVectorParams()[0].size, 4);
  ASSERT_EQ(params.GetTextureParams().size(), 1u);
  EXPECT_EQ(params.GetTextureParams()[0].propertyID, GetPropertyNameID("_GpuParamsTestTex"));
  EXPECT_EQ(params.GetTextureParams()[0].size, 2);
}

}  // namespace
