// Shader assets and materials written by korvo-bundle from the repository's
// shader texts and descriptions, loaded back as the built-in resources.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"
#include "Tests/Support/ObjectCleanup.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// A status of -1 means the pipe could not be opened at all.
struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun RunTool(const std::string& command) {
  ToolRun run;
  // Standard error is merged into the pipe, so the tool's error messages end up in output for the
  // assertions and failure messages.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  // pclose gives the shell's wait status, which is 0 only when the command exits normally with
  // code 0.
  run.status = pclose(pipe);
  return run;
}

void WriteText(const std::string& path, const std::string& text) {
  // The file is opened in binary mode with truncation, so it holds exactly the given text even
  // when it is rewritten.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// This is the folder of shader texts that the bundle tool builds from, and the tests read the same
// texts directly.
const std::string kResources = std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/";

class BuiltinShaderResourcesTest : public ShaderTest {
 protected:
  // Built-in references are dropped before the objects are deleted, and the persistent manager is
  // reset last so it outlives the objects read through it.
  void TearDown() override {
    GetBuiltinResourceManager().Clear();
    ShaderTest::TearDown();
    DeleteAllObjects();
    manager.reset();
  }
  std::unique_ptr<PathNamePersistentManager> manager;
};

// The material refers to the shader at path id 7 in the same file (file id 0), and its _Color has
// g set to 0.5, which is checked below.
TEST_F(BuiltinShaderResourcesTest, TheDefaultMaterialAndItsShaderLoadFromTheBundle) {
  const std::string description = TestTemporaryPath("resources.json");
  WriteText(description, R"({"objects": [
    {"class": "Shader", "pathID": 7, "shaderFile": ")" + kResources + R"(Normal-Diffuse.shader"},
    {"class": "Shader", "pathID": 10101, "shaderFile": ")" + kResources + R"(Font.shader"},
    {"class": "Material", "pathID": 10302, "fields": {"m_Name": "Default-Diffuse",
      "m_Shader": {"m_FileID": 0, "m_PathID": 7},
      "m_SavedProperties": {"m_Colors": [{"first": {"name": "_Color"}, "second": {"r": 1, "g": 0.5, "b": 1, "a": 1}}]}}}
  ]})");
  const std::string file = TestTemporaryPath("korvo default resources");
  // The output file name contains a space, so it is single-quoted for the shell.
  const ToolRun run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + description + " '" + file + "'");
  ASSERT_EQ(run.status, 0) << run.output;

  manager.reset(new PathNamePersistentManager(2));
  // Requests for the built-in library path are remapped to the freshly written file, so
  // InitializeBuiltinResources reads what the tool produced.
  manager->SetPathRemap("library/korvo default resources", file);
  ResourceManager::InitializeBuiltinResources();
  Object* renderer = Object::CreateInstance(ClassID(Material));  // stands in for a renderer
  // With no shared material, a renderer still gets an instance of the default material, named with
  // the " (Instance)" suffix.
  Material* instance = Material::GetInstantiated(nullptr, renderer, true);
  ASSERT_NE(instance, nullptr);
  EXPECT_STREQ(instance->GetName(), "Default-Diffuse (Instance)");
  Shader* shader = instance->GetShader();
  EXPECT_EQ(shader->GetShaderName(), "Diffuse");
  EXPECT_TRUE(shader->IsSupported());
  EXPECT_EQ(instance->GetColor(GetPropertyNameID("_Color")).g, 0.5f);
  EXPECT_EQ(instance->GetPassCount(), 1);
  Shader* font = static_cast<Shader*>(GetBuiltinShader("Font.shader"));
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsSupported());
  EXPECT_EQ(font->GetIntShader()->queue, 3000);
}

TEST_F(BuiltinShaderResourcesTest, EveryBuiltinShaderTextBuildsOnThisDevice) {
  // Each built-in shader text must parse and be supported when it is built directly, without the
  // bundle tool.
  for (const char* name : {"Normal-Diffuse", "Internal-BlitCopy", "Internal-GUITexture", "Internal-GUITextureClip",
                           "Internal-GUITextureClipText", "Internal-GUITextureBlit", "Font"}) {
    std::ifstream in(kResources + name + ".shader", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty text means the file is missing or unreadable, and the test stops there.
    ASSERT_FALSE(text.empty()) << name;
    Shader* shader = MakeShader(text);
    EXPECT_TRUE(shader->IsSupported()) << name;
  }
}

TEST_F(BuiltinShaderResourcesTest, AShaderTextThatDoesNotParseFailsTheBuildWithItsLines) {
  const std::string broken = TestTemporaryPath("Broken.shader");
  WriteText(broken, "Shader \"Broken\" {\n  SubShader {\n    Pass { Cull Sideways }\n  }\n}\n");
  const std::string description = TestTemporaryPath("broken.json");
  WriteText(description, R"({"objects": [{"class": "Shader", "pathID": 1, "shaderFile": "Broken.shader"}]})");
  const ToolRun run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + description + " " + TestTemporaryPath("out"));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Broken.shader' does not parse"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line 3: "), std::string::npos) << run.output;
  // A description file that does not exist must also give a nonzero exit status, and its output is
  // not checked.
  const ToolRun missing = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + TestTemporaryPath("none.json") + " x");
  EXPECT_NE(missing.status, 0);
}

}  // namespace
