// The scripting API's value types, Mathf, LayerMask, Random and the dialect's
// list, tested by the C# test assembly under the embedded runtime: each
// fixture reports "N passed, N failed" and must run at least one test
// without failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/ManagedApi/ManagedApiEnvironment.h"

namespace {

class ManagedFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ManagedFixture, PassesEveryTest) {
  ASSERT_TRUE(EnsureApiTestAssembly());
  void* arguments[1] = {mono_string_new(mono_domain_get(), GetParam())};
  const std::string report = ManagedText(CallApiTestStatic("Runner", "Run", arguments));
  const size_t lastLine = report.rfind('\n');
  const std::string closing = lastLine == std::string::npos ? report : report.substr(lastLine + 1);
  int passed = -1;
  int failed = -1;
  ASSERT_EQ(std::sscanf(closing.c_str(), "%d passed, %d failed", &passed, &failed), 2) << report;
  EXPECT_GT(passed, 0) << report;
  EXPECT_EQ(failed, 0) << report;
}

const char* const kFixtures[] = {
    "ConventionTests", "VectorTests",   "QuaternionTests", "MatrixTests",    "MathfTests",       "ColorTests",
    "RectTests",       "BoundsTests",   "LayerMaskTests",  "RandomTests",    "DynamicListTests",
};

INSTANTIATE_TEST_SUITE_P(KorvoApiTests, ManagedFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
