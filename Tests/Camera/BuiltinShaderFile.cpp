/*
 * Builds a serialized file of Shader objects from the repository's shader texts, writes it to a
 * temporary path, and maps it as the built-in resources; TearDown undoes all of this. SetUp reads
 * each named file and adds an object with the given path id, name and text. It then serialises the
 * description and writes the bytes out. Next it remaps the built-in resources path to that file,
 * and only then initialises the built-in resources. TearDown destroys exactly the shaders named in
 * SetUp.
 */
#include "Tests/Camera/BuiltinShaderFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Runtime/Misc/ResourceManager.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/ClassLayout.h"

void BuiltinShaderFile::SetUp(const std::vector<std::pair<int, std::string>>& shaders) {
  OrderedJson description;
  description["objects"] = OrderedJson::array();
  for (const auto& shader : shaders) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/" + shader.second,
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty text means the file is missing or unreadable, and that fails the setup for that
    // name.
    ASSERT_FALSE(text.empty()) << shader.second;
    m_Names.push_back(shader.second);
    description["objects"].push_back(
        {{"class", "Shader"}, {"pathID", shader.first}, {"fields", {{"m_Name", shader.second}, {"m_Script", text}}}});
  }
  ClassLayoutCache layouts;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildSerializedFileFromText(description.dump(), layouts, bytes, error)) << error;
  const std::string path = TestTemporaryPath("korvo default resources");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The file is closed, and so flushed, before anything is pointed at its path.
  out.close();
  m_Persistent.reset(new PathNamePersistentManager(2));
  m_Persistent->SetPathRemap("library/korvo default resources", path);
  ResourceManager::InitializeBuiltinResources();
}

void BuiltinShaderFile::TearDown() {
  for (const std::string& name : m_Names) DestroySingleObject(GetBuiltinShader(name));
  m_Names.clear();
  GetBuiltinResourceManager().Clear();
  m_Persistent.reset();
}
