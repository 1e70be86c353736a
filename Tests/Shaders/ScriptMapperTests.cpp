// Finding shaders by name: the hidden-flag preference, the old names of the
// built-in shaders, removal, and the builder's lookup that parses on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "External/pixwright/Library/RunParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"

namespace {

class ScriptMapperTest : public ShaderTest {
 protected:
  // Parses and registers a minimal one-pass shader under name, so several shaders can share one
  // name; hideFlags is set only after registration.
  Shader* Named(const std::string& name, int hideFlags) {
    Shader* shader = MakeShader("Shader \"" + name + "\" { SubShader { Pass { } } }");
    shader->SetHideFlags(hideFlags);
    return shader;
  }
};

// Shaders of one name are visited in the stored map's order (by instance
// id); "first" and "second" below are in that order.
TEST_F(ScriptMapperTest, VisibleShadersWinAndAmongEqualsTheLastOne) {
  // With both flags 0 the second is expected, and a shader with flags 0 beats one with nonzero
  // flags in either position; the rows where both flags are nonzero fix the outcome for those
  // exact pairs.
  struct Case {
    int firstFlags, secondFlags;
    int expected;  // 0 the first, 1 the second
  } cases[] = {{0, 13, 0}, {13, 0, 1}, {0, 0, 1}, {13, 13, 0}, {1, 13, 0}, {13, 5, 1}};
  // Each case gets a fresh name ("Shared0", "Shared1", ...), so shaders from earlier cases, which
  // stay registered, never compete in later lookups.
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Shared" + std::to_string(n++);
    Shader* a = Named(name, 0);
    Shader* b = Named(name, 0);
    // Both are created with flags 0 and ordered by instance id rather than by creation, so the
    // table's first and second follow the map's order; the case's flags are applied only after
    // that.
    Shader* first = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    Shader* second = first == a ? b : a;
    first->SetHideFlags(c.firstFlags);
    second->SetHideFlags(c.secondFlags);
    EXPECT_EQ(mapper->FindShader(name), c.expected == 0 ? first : second)
        << c.firstFlags << " then " << c.secondFlags;
  }
}

TEST_F(ScriptMapperTest, OldNamesOfBuiltinShadersAreTranslatedOnce) {
  Shader* specular = Named("Specular", 0);
  Shader* legacy = Named("Legacy Shaders/Diffuse Fast", 0);
  struct Case {
    const char* name;
    Shader* expected;
  } cases[] = {{" Glossy", specular},         {"Glossy", nullptr},  {" Diffuse (fast)", legacy},
               {"Diffuse Fast", legacy},      {" Diffuse", nullptr}, {"Specular", specular},
               {"Alpha/Glossy", nullptr}};
  // Only the exact old spellings, leading space included, are translated: "Glossy" without the
  // space and " Diffuse" find nothing, while "Specular" is found under its own name.
  for (const Case& c : cases) EXPECT_EQ(mapper->FindShader(c.name), c.expected) << "'" << c.name << "'";

  // A name whose own shader is gone falls through to the table.
  Shader* old = Named(" Glossy", 0);
  EXPECT_EQ(mapper->FindShader(" Glossy"), old);
  DestroySingleObject(old);
  // Taken out of objects so that TearDown does not destroy it a second time.
  objects.erase(std::find(objects.begin(), objects.end(), old));
  EXPECT_EQ(mapper->FindShader(" Glossy"), specular);
}

TEST_F(ScriptMapperTest, RemovingForgetsOnlyRegisteredShaders) {
  Shader* kept = Named("Kept", 0);
  // Created without Reset and never registered, so the mapper holds no entry for it; it goes into
  // objects only so TearDown destroys it.
  Shader* stray = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  objects.push_back(stray);
  const size_t before = mapper->GetShaders().GetObjectToName().size();
  EXPECT_FALSE(mapper->RemoveShader(stray));
  EXPECT_EQ(mapper->GetShaders().GetObjectToName().size(), before);
  EXPECT_TRUE(mapper->RemoveShader(kept));
  EXPECT_EQ(mapper->FindShader("Kept"), nullptr);
}

TEST_F(ScriptMapperTest, TheBuildersLookupParsesPendingShadersAndKeepsTheCurrentName) {
  Shader* pending = MakePendingShader("Shader \"Later\" { SubShader { Pass { } } }", "Later");
  Pixwright::SetParsingShaderName("Outer");
  int id = -1;
  // The lookup parses the pending shader on demand and reports its instance id through the out
  // parameter, and the parsing shader name set just before ("Outer") is the same afterwards.
  Pixwright::IntShader* runtime = FindIntShader("Later", &id);
  EXPECT_NE(runtime, nullptr);
  EXPECT_EQ(runtime, pending->GetIntShader());
  EXPECT_EQ(id, pending->GetInstanceID());
  EXPECT_EQ(pending->GetShaderName(), "Later");
  EXPECT_EQ(Pixwright::GetParsingShaderName(), "Outer");
  // An unknown name returns null and writes 0 over the id left by the previous call.
  EXPECT_EQ(FindIntShader("Nobody", &id), nullptr);
  EXPECT_EQ(id, 0);
}

}  // namespace
