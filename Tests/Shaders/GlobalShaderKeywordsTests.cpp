// The global shader keyword mask over the shader library's keyword table.
#include <gtest/gtest.h>

#include <string>

#include "External/pixwright/Library/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace {

TEST(GlobalShaderKeywords, EnablingAndDisablingSetsTheKeywordsBit) {
  ShaderKeywordTable::Destroy();
  GlobalShaderKeywords() = 0;
  EnableGlobalShaderKeyword("LIGHTMAP_ON");
  EXPECT_EQ(GlobalShaderKeywords(), 1u << 13);
  EnableGlobalShaderKeyword("SPOT");
  DisableGlobalShaderKeyword("LIGHTMAP_ON");
  EXPECT_EQ(GlobalShaderKeywords(), 1u);
  EnableGlobalShaderKeyword("MY_OWN_KEYWORD");  // the first new name: 16
  EXPECT_EQ(GlobalShaderKeywords(), 1u | (1u << 16));
  // Over the cap: index 31, a bit no stored keyword owns.
  for (int i = 17; i < 31; ++i) ShaderKeywordTable::GetOrCreate("K" + std::to_string(i));
  EnableGlobalShaderKeyword("OVER_THE_CAP");
  EXPECT_EQ(GlobalShaderKeywords() & (1u << 31), 1u << 31);
  DisableGlobalShaderKeyword("ALSO_OVER_THE_CAP");
  EXPECT_EQ(GlobalShaderKeywords() & (1u << 31), 0u);
  GlobalShaderKeywords() = 0;
  ShaderKeywordTable::Destroy();
}

}  // namespace
