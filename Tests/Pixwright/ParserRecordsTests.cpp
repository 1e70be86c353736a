// The parser records' own operations and the vocabularies the parser
// uses: channel checks, the state stack, the error list, tags, property
// names, keywords, channel names and the platform test.
#include <gtest/gtest.h>

#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/ShaderChannelName.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Tests/Pixwright/ShaderTestHelpers.h"

using namespace Pixwright;

TEST(ParserRecords, ChannelPairValidation) {
  struct PairCase {
    int source;
    int target;
    bool valid;
  };
  // Validity depends on the pair, not on either side alone: source −1 is accepted for target 18
  // but refused for target 1, and equal indices pass for 2 but fail for 0, 1 and 3.
  const PairCase cases[] = {
      {0, 1, true},   {1, 3, true},   {2, 2, true},   {3, 4, true},   {4, 12, true},  {5, 7, true},
      {-1, 18, true}, {1, 13, true},  {0, 28, true},  {1, 1, false},  {-1, 1, false}, {0, 0, false},
      {3, 13, true},  {3, 3, false},  {5, 2, false},  {2, 4, false},  {6, 5, false},  {0, 3, false},
  };
  for (const PairCase& c : cases)
    EXPECT_EQ(IsValidChannelBinding(c.source, c.target), c.valid) << c.source << " to " << c.target;
}

TEST(ParserRecords, CheckedBindings) {
  ShaderErrors errors;
  ParserChannels channels;
  // kTargetAttr0 + 5 is target 18, as the mask shows. The unbound source −1 sets the target bit
  // but no source bit.
  EXPECT_TRUE(channels.Bind(-1, kTargetAttr0 + 5, true, &errors));
  EXPECT_EQ(channels.source[18], -1);
  EXPECT_EQ(channels.targetMask, 1u << 18);
  EXPECT_EQ(channels.sourceMask, 0u);

  EXPECT_FALSE(channels.Bind(-1, kTargetVertex, true, &errors));
  EXPECT_FALSE(channels.Bind(1, kTargetVertex, true, &errors));
  EXPECT_EQ(channels.source[kTargetVertex], -1);
  EXPECT_EQ(channels.targetMask, 1u << 18);
  EXPECT_EQ(DescribeErrors(errors), "0:error:Invalid channel binding (-1 to 1)|0:error:Invalid channel binding (1 to 1)");

  // Unchecked binding takes anything, and merging skips unbound sources.
  EXPECT_TRUE(channels.Bind(1, kTargetVertex, false, nullptr));
  ParserChannels merged;
  merged.Bind(4, kTargetTexCoord0, false, nullptr);
  // Target 18 has source −1 in channels, so Merge skips it and its bit stays out of
  // merged.targetMask. The vertex binding is copied.
  merged.Merge(channels);
  EXPECT_EQ(merged.source[kTargetVertex], 1);
  EXPECT_EQ(merged.source[kTargetTexCoord0], 4);
  EXPECT_EQ(merged.targetMask, (1u << kTargetVertex) | (1u << kTargetTexCoord0));
  EXPECT_EQ(merged.sourceMask, (1u << 1) | (1u << 4));
}

// Push copies the top level. Tag and channel changes on the copy vanish on Pop, leaving the root's
// single tag 1 → 2 and an empty target mask.
TEST(ParserRecords, StateLevelsAreCopies) {
  ShaderStateStack stack;
  stack.PushRoot(MakeRootShaderState());
  stack.Top().tags[1] = 2;
  stack.Top().name = "ROOT";
  stack.Push();
  EXPECT_EQ(stack.Top().name, "ROOT");
  EXPECT_EQ(stack.Top().tags.at(1), 2);
  stack.Top().tags[1] = 3;
  stack.Top().tags[4] = 5;
  stack.Top().channels.Bind(0, kTargetVertex, false, nullptr);
  stack.Pop();
  EXPECT_EQ(stack.Depth(), 1u);
  EXPECT_EQ(stack.Top().tags.size(), 1u);
  EXPECT_EQ(stack.Top().tags.at(1), 2);
  EXPECT_EQ(stack.Top().channels.targetMask, 0u);
}

// Once a constant buffer exists, params and matrices go to the last one added, and before that to
// sub.params. Textures take the next index whatever the buffers, so 0 and then 1.
TEST(ParserRecords, SubProgramRouting) {
  ParserSubProgram sub;
  sub.AddParam("_Before", 0, 4);
  sub.AddTextureAtNextIndex("_T0", kTexDim2D);
  sub.AddConstantBuffer("first", 16);
  sub.AddConstantBuffer("second", 32);
  sub.AddParam("_InSecond", 1, 1);
  sub.AddMatrix("_MInSecond", 2, 4);
  sub.AddTextureAtNextIndex("_T1", kTexDimCUBE);
  sub.AddBufferBinding("second", 3);
  ASSERT_EQ(sub.params.size(), 1u);
  EXPECT_TRUE(sub.matrices.empty());
  EXPECT_TRUE(sub.constantBuffers[0].params.empty());
  ASSERT_EQ(sub.constantBuffers[1].params.size(), 1u);
  EXPECT_EQ(sub.constantBuffers[1].params[0].name, "_InSecond");
  EXPECT_EQ(sub.constantBuffers[1].matrices.size(), 1u);
  ASSERT_EQ(sub.textures.size(), 2u);
  EXPECT_EQ(sub.textures[1].index, 1);
  EXPECT_EQ(sub.bufferBindings.size(), 1u);
}

// Destroy clears the table. The asserted ids show names up to SOFTPARTICLES_ON filling 0 to 15,
// new names taking 16 upward, repeats returning their id, and every new name past 30 sharing 31.
TEST(ParserRecords, KeywordTableAndMasks) {
  ShaderKeywordTable::Destroy();
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("SPOT"), 0);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("SOFTPARTICLES_ON"), 15);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_FIRST"), 16);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_FIRST"), 16);
  for (int i = 17; i < 31; ++i) EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_" + std::to_string(i)), i);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_FULL_A"), 31);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_FULL_B"), 31);

  ParserSubProgram sub;
  // SetKeywords replaces the mask rather than adding to 0xFF. The new name KORVO_FULL_C lands on
  // the shared bit 31, and LIGHTMAP_ON is bit 13.
  sub.keywordMask = 0xFF;
  sub.SetKeywords({"LIGHTMAP_ON", "KORVO_FIRST", "KORVO_FULL_C"});
  EXPECT_EQ(sub.keywordMask, (1u << 13) | (1u << 16) | (1u << 31));
  ShaderKeywordTable::Destroy();
  // After Destroy the added names are gone and numbering restarts at 16. The final Destroy leaves
  // the table empty for later tests.
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("KORVO_AFTER_RESET"), 16);
  ShaderKeywordTable::Destroy();
}

TEST(ParserRecords, PropertyNames) {
  // Ids are non-negative, stable for a name and case-sensitive. GetName gives "<noninit>" for −1
  // and for an id never handed out.
  const int32_t id = GetPropertyNameID("_KorvoRecordsTest");
  EXPECT_GE(id, 0);
  EXPECT_EQ(GetPropertyNameID("_KorvoRecordsTest"), id);
  EXPECT_NE(GetPropertyNameID("_korvorecordstest"), id) << "names are case-sensitive";
  EXPECT_STREQ(FastPropertyName::GetName(id), "_KorvoRecordsTest");
  EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
  EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
  EXPECT_EQ(FastPropertyName().index, -1);
}

TEST(ParserRecords, TagsCompareWithoutCase) {
  // Tags match without case and keep their first spelling. A new tag takes the next id, as long as
  // nothing else registers a tag between the two calls.
  const int id = GetTagID("KorvoTagTest");
  EXPECT_EQ(GetTagID("KORVOTAGTEST"), id);
  EXPECT_EQ(GetTagName(id), "KorvoTagTest") << "the first spelling is kept";
  EXPECT_EQ(GetTagID("KorvoTagTest2"), id + 1);
  EXPECT_EQ(GetTagName(-1), "<unknown tag>");
  EXPECT_EQ(GetTagName(id + 1000), "<unknown tag>");
}

TEST(ParserRecords, ErrorListOrder) {
  ShaderErrors errors;
  // Entries are kept sorted by line, then by message. A repeat of line and message adds nothing,
  // even with a different error flag.
  errors.AddError("b", 2, true);
  errors.AddError("a", 2, true);
  errors.AddError("z", -1, true, true);
  errors.AddError("a", 2, false);  // same line and message: already there
  EXPECT_EQ(DescribeErrors(errors), "-1:warning:z|2:warning:a|2:warning:b");
  EXPECT_FALSE(errors.HasErrors());
  // Only an entry with the third argument false counts for HasErrors.
  errors.AddError("c", 0, false);
  EXPECT_TRUE(errors.HasErrors());
  // RemoveTransient keeps only entries added with the fourth argument true, here just z.
  errors.RemoveTransient();
  EXPECT_EQ(DescribeErrors(errors), "-1:warning:z");
}

TEST(ParserRecords, ChannelNamesAndPlatforms) {
  // Names match without case. Bare texcoord is 3 and texcoord1 is 4, while texcoord0, texcoord2,
  // position and an empty name are refused.
  const std::pair<const char*, int> names[] = {{"vertex", 0}, {"NORMAL", 1}, {"Color", 2},  {"texcoord", 3},
                                               {"TexCoord1", 4}, {"tangent", 5}, {"texcoord0", -1},
                                               {"texcoord2", -1}, {"position", -1}, {"", -1}};
  for (const auto& name : names) EXPECT_EQ(ParseShaderChannelName(name.first), name.second) << name.first;

  struct PlatformCase {
    int code;
    const char* platforms;
    bool skip;
  };
  // A null list never skips, and matching is case-sensitive (OPENGL skips code 0). A trailing
  // space changes the result for code 8: gles skips while "gles " does not. An empty list skips
  // neither code 4 nor code 42.
  const PlatformCase platforms[] = {
      {0, nullptr, false},          {0, "d3d9 opengl ", false}, {0, "d3d9 ", true},     {1, "d3d9", false},
      {2, "d3d9 ", true},           {3, "ps3", false},          {5, "anything", true},  {6, "xbox360", false},
      {8, "gles", true},            {8, "gles ", false},        {9, "molehill", false}, {10, "glesdesktop ", false},
      {7, "d3d9 ", false},          {4, "", false},             {42, "", false},        {0, "OPENGL", true},
  };
  for (const PlatformCase& c : platforms)
    EXPECT_EQ(ShouldSkipSubProgram(c.code, c.platforms), c.skip) << c.code << " " << (c.platforms ? c.platforms : "null");
}
