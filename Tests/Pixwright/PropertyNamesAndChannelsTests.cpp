// Property names as ids (ordinary and built-in with their aliases, from
// two threads at once) and channel binding sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ShaderChannelName.h"

namespace {

TEST(FastPropertyName, OrdinaryNamesGetSerialIdsAndANullNameNone) {
  // New names get consecutive ids in first-use order, so B follows A directly as long as no other
  // name is registered in between.
  const int32_t first = GetPropertyNameID("_PropertyNamesTestA");
  const int32_t second = GetPropertyNameID("_PropertyNamesTestB");
  EXPECT_EQ(GetPropertyNameID("_PropertyNamesTestA"), first);
  EXPECT_EQ(second, first + 1);
  FastPropertyName property;
  property.Init("_PropertyNamesTestA");
  EXPECT_FALSE(property.IsBuiltin());
  EXPECT_STREQ(FastPropertyName::GetName(first), "_PropertyNamesTestA");
  // Init with a null name sets index to −1 rather than registering anything.
  property.Init(nullptr);
  EXPECT_EQ(property.index, -1);
}

TEST(FastPropertyName, BuiltinNamesCarryTheirClassAndAliasesShareTheId) {
  struct Case {
    const char* name;
    uint32_t id;
    const char* nameOfId;
  };
  // Built-in ids carry their class in the top bits; 0x40000000 is the vector class, as _Time and
  // kPropertyNameBuiltinVector agree. An alias gets the same id, and GetName returns the name that
  // id maps to, e.g. glstate_light2_position gives korvo_LightPosition2.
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
    FastPropertyName name;
    name.Init(c.name);
    EXPECT_EQ(static_cast<uint32_t>(name.index), c.id) << c.name;
    EXPECT_TRUE(name.IsBuiltin()) << c.name;
    EXPECT_STREQ(FastPropertyName::GetName(name.index), c.nameOfId) << c.name;
    EXPECT_EQ(GetPropertyNameID(c.name), name.index) << c.name;
  }
}

// The loading thread reads materials while the main thread builds shaders.
TEST(FastPropertyName, TwoThreadsRegisteringTheSameNamesAgree) {
  const int kNames = 2000;
  std::vector<int> ids[2];
  // Thread 0 registers the names in ascending order and thread 1 in descending order, so both race
  // on every name from opposite ends.
  auto work = [&](int thread) {
    ids[thread].resize(kNames);
    for (int i = 0; i < kNames; ++i) {
      const int n = thread == 0 ? i : kNames - 1 - i;
      ids[thread][n] = GetPropertyNameID(("_Threaded" + std::to_string(n)).c_str());
    }
  };
  std::thread loader(work, 1);
  work(0);
  loader.join();
  // Each name must have one id in both threads, and that id must give back the name's own text.
  for (int i = 0; i < kNames; ++i) {
    ASSERT_EQ(ids[0][i], ids[1][i]) << i;
    EXPECT_STREQ(FastPropertyName::GetName(ids[0][i]), ("_Threaded" + std::to_string(i)).c_str());
  }
  // Distinct names, distinct ids.
  std::vector<int> sorted = ids[0];
  std::sort(sorted.begin(), sorted.end());
  // After sorting, no equal neighbours means all 2000 ids differ.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(ChannelBindings, NamesAndTheIdentityFlag) {
  struct Case {
    const char* name;
    int channel;
  };
  // Names match without case. TEXCOORD1 and texcoord1 both give 4, while TEXCOORD2 is refused.
  const Case cases[] = {{"VERTEX", 0}, {"color", 2},      {"Normal", 1},    {"texcoord", 3}, {"TEXCOORD1", 4},
                        {"texcoord1", 4}, {"TEXCOORD2", -1}, {"TANGENT", 5}, {"position", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(ParseShaderChannelName(c.name), c.channel) << c.name;

  ChannelBindingSet set;
  EXPECT_TRUE(set.isIdentity);
  set.Bind(kVertexChannelPosition, kShaderChannelVertex);
  set.Bind(kVertexChannelNormal, kShaderChannelNormal);
  set.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  // Binding each vertex channel to its matching slot keeps the set the identity. The masks show
  // the slot numbers (1, 3, 5) differ from the channel numbers (0, 1, 3).
  EXPECT_TRUE(set.isIdentity);
  EXPECT_EQ(set.targetMask, (1u << 1) | (1u << 3) | (1u << 5));
  EXPECT_EQ(set.sourceMask, (1u << 0) | (1u << 1) | (1u << 3));
  // Binding TexCoord0 to a second slot breaks the identity, and unbinding that slot restores it.
  set.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoordAll);
  EXPECT_FALSE(set.isIdentity);
  set.Unbind(kShaderChannelTexCoordAll);
  EXPECT_TRUE(set.isIdentity);
  EXPECT_EQ(set.source[kShaderChannelTexCoordAll], -1);
  EXPECT_EQ(set.sourceMask, (1u << 0) | (1u << 1) | (1u << 3));  // the channel still feeds slot 5

  ChannelBindingSet other;
  other.Bind(kVertexChannelColor, kShaderChannelAttrib0);
  // MergeFrom takes other's bound slot. Colour feeding an attribute slot is not the identity.
  set.MergeFrom(other);
  EXPECT_EQ(set.source[kShaderChannelAttrib0], kVertexChannelColor);
  EXPECT_FALSE(set.isIdentity);
  // Target 40 lies past the mask's bits and is ignored, so no bit at 29 or above gets set.
  set.Bind(kVertexChannelColor, 40);  // outside the slots: nothing
  EXPECT_EQ(set.targetMask & ~((1u << 29) - 1), 0u);
}

}  // namespace
