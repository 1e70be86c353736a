// Property names as ids (ordinary and built-in, from two threads at once),
// the keyword table with its cap and the global mask, and channel bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/ChannelBindings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace {

TEST(FastPropertyName, OrdinaryNamesGetSerialIdsOnce) {
  // A default-constructed name has index -1 and reports "<noninit>".
  FastPropertyName uninitialised;
  EXPECT_EQ(uninitialised.index, -1);
  EXPECT_STREQ(uninitialised.GetName(), "<noninit>");

  const FastPropertyName first("_PropertyNamesTestA");
  const FastPropertyName second("_PropertyNamesTestB");
  EXPECT_EQ(FastPropertyName("_PropertyNamesTestA"), first);
  // Ids are handed out in registration order, so a name registered right after another gets the
  // next number.
  EXPECT_EQ(second.index, first.index + 1);
  EXPECT_FALSE(first.IsBuiltin());
  EXPECT_STREQ(first.GetName(), "_PropertyNamesTestA");
  EXPECT_NE(FastPropertyName("_propertynamestesta"), first);  // case-sensitive
  FastPropertyName unknown;
  // An index under which no name was registered also reads back as "<noninit>".
  unknown.index = 0x3FFFFFF0;
  EXPECT_STREQ(unknown.GetName(), "<noninit>");
}

TEST(FastPropertyName, BuiltinNamesCarryTheirClassAndAliasesShareTheId) {
  struct Case {
    const char* name;
    uint32_t id;
    const char* nameOfId;
  };
  // Aliases resolve to one id, and GetName returns the name stored for that id, which may differ
  // from the one given.
  const Case cases[] = {
      {"_Time", 0x40000000u | 48, "_Time"},
      {"_ZBufferParams", 0x40000000u | 22, "_ZBufferParams"},
      {"glstate_light2_position", 0x40000000u | 6, "korvo_LightPosition2"},
      {"korvo_LightPosition2", 0x40000000u | 6, "korvo_LightPosition2"},
      {"korvo_World2Shadow0", 0x80000000u | 2, "_World2Shadow"},
      {"_WorldToCamera", 0x80000000u, "_WorldToCamera"},
      {"grey", 0xC0000000u | 4, "grey"},
      {"white", 0xC0000000u, "white"},
  };
  for (const Case& c : cases) {
    const FastPropertyName name(c.name);
    // Some of the expected ids have the top bit set, so they are compared as unsigned values.
    EXPECT_EQ(static_cast<uint32_t>(name.index), c.id) << c.name;
    EXPECT_TRUE(name.IsBuiltin()) << c.name;
    EXPECT_STREQ(name.GetName(), c.nameOfId) << c.name;
    EXPECT_EQ(FastPropertyName(c.name), name) << c.name;
  }
}

// The loading thread reads materials while the main thread builds shaders.
TEST(FastPropertyName, TwoThreadsRegisteringTheSameNamesAgree) {
  const int kNames = 2000;
  std::vector<int> ids[2];
  auto work = [&](int thread) {
    ids[thread].resize(kNames);
    for (int i = 0; i < kNames; ++i) {
      // Thread 0 registers the names in ascending order and thread 1 in descending order, so the
      // two threads register the same names at the same time as they cross in the middle.
      const int n = thread == 0 ? i : kNames - 1 - i;
      ids[thread][n] = FastPropertyName(("_Threaded" + std::to_string(n)).c_str()).index;
    }
  };
  std::thread loader(work, 1);
  work(0);
  loader.join();
  std::vector<bool> seen;
  for (int i = 0; i < kNames; ++i) {
    // Both threads must have received the same id for each name.
    ASSERT_EQ(ids[0][i], ids[1][i]) << i;
    EXPECT_STREQ(FastPropertyName(("_Threaded" + std::to_string(i)).c_str()).GetName(),
                 ("_Threaded" + std::to_string(i)).c_str());
    EXPECT_EQ(FastPropertyName(("_Threaded" + std::to_string(i)).c_str()).index, ids[0][i]);
  }
  // Distinct names, distinct ids.
  std::vector<int> sorted = ids[0];
  // Sorting and then finding no adjacent equal ids proves all 2000 are distinct.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(ShaderKeywords, BuiltinsFirstThenNewNamesUpToTheCap) {
  // Destroy empties the table so the numbering starts from the built-ins.
  ShaderKeywordTable::Destroy();
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("SPOT"), 0);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("LIGHTMAP_ON"), 13);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("SOFTPARTICLES_ON"), 15);
  // The first new name follows the built-ins at 16, and asking again returns the same index.
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("MY_KEYWORD"), 16);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("MY_KEYWORD"), 16);
  for (int i = 17; i < 31; ++i) EXPECT_EQ(ShaderKeywordTable::GetOrCreate("K" + std::to_string(i)), i);
  // Full: new names all answer 31 and are not stored.
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("OVER_THE_CAP"), 31);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("ALSO_OVER"), 31);
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("K30"), 30);
  ShaderKeywordTable::Destroy();
  // After Destroy the rejected name is new again and takes the first free index.
  EXPECT_EQ(ShaderKeywordTable::GetOrCreate("OVER_THE_CAP"), 16);
  ShaderKeywordTable::Destroy();

  GlobalShaderKeywords() = 0;
  EnableGlobalShaderKeyword("LIGHTMAP_ON");
  // The global mask sets bit n for keyword index n, e.g. LIGHTMAP_ON at 13 gives 1 << 13.
  EXPECT_EQ(GlobalShaderKeywords(), 1u << 13);
  EnableGlobalShaderKeyword("SPOT");
  DisableGlobalShaderKeyword("LIGHTMAP_ON");
  EXPECT_EQ(GlobalShaderKeywords(), 1u);
  GlobalShaderKeywords() = 0;
}

TEST(ChannelBindings, NamesAndTheIdentityFlag) {
  struct Case {
    const char* name;
    int channel;
  };
  const Case cases[] = {{"VERTEX", 0}, {"color", 2},      {"Normal", 1},    {"texcoord", 3}, {"TEXCOORD1", 4},
                        {"texcoord1", 4}, {"TEXCOORD2", -1}, {"TANGENT", 5}, {"position", -1}, {"", -1}};
  // Matching ignores case; TEXCOORD and TEXCOORD1 each have their own channel, while TEXCOORD2,
  // position and the empty string are unknown.
  for (const Case& c : cases) EXPECT_EQ(ParseShaderChannelName(c.name), c.channel) << c.name;
  EXPECT_EQ(ParseShaderChannelName(nullptr), -1);

  ChannelBindingSet set;
  EXPECT_TRUE(set.isIdentity);
  // Binding each vertex channel to its matching shader slot keeps the set marked as identity, and
  // each binding adds a bit to both masks.
  set.Bind(kVertexChannelPosition, kShaderChannelVertex);
  set.Bind(kVertexChannelNormal, kShaderChannelNormal);
  set.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  EXPECT_TRUE(set.isIdentity);
  EXPECT_EQ(set.targetMask, (1u << 1) | (1u << 3) | (1u << 5));
  EXPECT_EQ(set.sourceMask, (1u << 0) | (1u << 1) | (1u << 3));
  // Feeding texcoord0 to a second slot breaks identity until that binding is removed.
  set.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoordAll);
  EXPECT_FALSE(set.isIdentity);
  set.Unbind(kShaderChannelTexCoordAll);
  EXPECT_TRUE(set.isIdentity);
  EXPECT_EQ(set.source[kShaderChannelTexCoordAll], -1);
  EXPECT_EQ(set.sourceMask, (1u << 0) | (1u << 1) | (1u << 3));  // the channel still feeds slot 5

  ChannelBindingSet other;
  other.Bind(kVertexChannelColor, kShaderChannelAttrib0);
  // MergeFrom adds the other set's binding, and that non-matching pair breaks identity.
  set.MergeFrom(other);
  EXPECT_EQ(set.source[kShaderChannelAttrib0], kVertexChannelColor);
  EXPECT_FALSE(set.isIdentity);
  set.Bind(kVertexChannelColor, 40);  // outside the slots: nothing
  // No bit at 29 or above is set, so the out-of-range target left the mask unchanged.
  EXPECT_EQ(set.targetMask & ~((1u << 29) - 1), 0u);
}

}  // namespace
