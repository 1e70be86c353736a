// A master texture limit change reaches textures that nobody has loaded
// yet: a file written by korvo-bundle is open, its textures are not in
// memory, and the change loads them and uploads them without their top
// levels. What reached GL (the level-0 size and pixels bound to each
// texture's name) is checked against the description's own sizes and
// colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GfxDevice/TextureUploadTestFixture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A solid, mip-mapped RGBA32 texture of the given size and colour.
std::string SolidTexture(int pathID, const char* name, int width, int height, const char* color) {
  return R"({"class": "Texture2D", "pathID": )" + std::to_string(pathID) + R"(, "fields": {"m_Name": ")" + name +
         R"("}, "image": {"generate": {"pattern": "solid", "width": )" + std::to_string(width) +
         R"(, "height": )" + std::to_string(height) + R"(, "colors": [)" + color +
         R"(]}, "format": "RGBA32", "mipmap": true}})";
}

struct Upload {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

// The level-0 uploads each GL texture name received, in order.
std::map<int, std::vector<Upload>> LevelZeroUploads(const GLCallRecorder& recorder) {
  std::map<int, std::vector<Upload>> uploads;
  int bound = 0;
  for (const GLCall& call : recorder.Calls()) {
    if (call.name == "BindTexture") bound = static_cast<int>(call.args[1]);
    if (call.name == "TexImage2D" && call.args[1] == 0)
      uploads[bound].push_back({static_cast<int>(call.args[3]), static_cast<int>(call.args[4]), call.data});
  }
  return uploads;
}

class TextureLimitLoadingTest : public TextureDeviceTest {
 protected:
  void SetUp() override {
    TextureDeviceTest::SetUp();
    StartDevice();
  }
  void TearDown() override {
    Texture::SetMasterTextureLimit(0, false);
    for (int id : ids)
      if (Object* object = IDToPointer(id)) DestroySingleObject(object);
    manager.reset();
    TextureDeviceTest::TearDown();
  }
  // The file korvo-bundle writes for the objects (a JSON array's entries).
  std::string WriteFile(const std::string& name, const std::string& objects) {
    const std::string description = TestTemporaryPath(name + ".json");
    std::ofstream(description, std::ios::binary | std::ios::trunc) << R"({"objects": [)" << objects << "]}";
    const std::string file = TestTemporaryPath(name);
    const std::string log = TestTemporaryPath(name + ".log");
    const int status = std::system((std::string(KORVO_BUNDLE_TOOL) + " '" + description + "' '" + file + "' > '" +
                                    log + "' 2>&1")
                                       .c_str());
    EXPECT_EQ(status, 0) << ReadText(log);
    return file;
  }
  std::unique_ptr<PathNamePersistentManager> manager;
  std::vector<int> ids;
};

TEST_F(TextureLimitLoadingTest, ALimitChangeLoadsTheTexturesOfOpenFilesAndUploadsThemWithoutTheirTopLevels) {
  const std::string file =
      WriteFile("limit textures", SolidTexture(2, "Square", 8, 8, "[255, 0, 0, 255]") + "," +
                                      SolidTexture(3, "Wide", 16, 4, "[0, 0, 255, 128]") + "," +
                                      SolidTexture(4, "Destroyed", 4, 4, "[0, 255, 0, 255]") + "," +
                                      R"({"class": "TextAsset", "pathID": 5, "fields": {"m_Name": "Note"}})");
  manager.reset(new PathNamePersistentManager(2));
  ASSERT_NE(manager->GetSerializedFile(file), nullptr);
  for (int pathID : {2, 3, 4, 5}) ids.push_back(manager->GetInstanceIDFromPathAndPathID(file, pathID));
  // The third texture is loaded and destroyed: it must not come back.
  Object* destroyed = InstanceIDToObject(ids[2]);
  ASSERT_NE(destroyed, nullptr);
  DestroySingleObject(destroyed);
  for (int id : ids) ASSERT_EQ(IDToPointer(id), nullptr);

  GLCallRecorder recorder;
  Texture::SetMasterTextureLimit(1, true);

  struct Expected {
    int width, height;
    unsigned char rgba[4];
  };
  const Expected expected[] = {{4, 4, {255, 0, 0, 255}}, {8, 2, {0, 0, 255, 128}}};
  const std::map<int, std::vector<Upload>> uploads = LevelZeroUploads(recorder);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    Texture2D* texture = dynamic_korvo_cast<Texture2D>(IDToPointer(ids[size_t(k)]));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsUploaded());
    const auto found = uploads.find(static_cast<int>(texture->GetTextureID()));
    ASSERT_NE(found, uploads.end()) << recorder.Describe();
    // One upload, its level 0 being the stored chain's level 1.
    ASSERT_EQ(found->second.size(), 1u) << recorder.Describe();
    const Upload& upload = found->second[0];
    EXPECT_EQ(upload.width, expected[k].width);
    EXPECT_EQ(upload.height, expected[k].height);
    ASSERT_EQ(upload.pixels.size(), size_t(expected[k].width * expected[k].height * 4));
    for (size_t i = 0; i < upload.pixels.size(); ++i) ASSERT_EQ(upload.pixels[i], expected[k].rgba[i % 4]) << i;
  }
  EXPECT_EQ(IDToPointer(ids[2]), nullptr);  // destroyed stays destroyed
  EXPECT_EQ(IDToPointer(ids[3]), nullptr);  // not a texture: not loaded
  EXPECT_EQ(uploads.size(), 2u) << recorder.Describe();

  // Loaded now, they take the next change like any texture in memory.
  recorder.Clear();
  Texture::SetMasterTextureLimit(2, true);
  const std::map<int, std::vector<Upload>> again = LevelZeroUploads(recorder);
  Texture2D* square = dynamic_korvo_cast<Texture2D>(IDToPointer(ids[0]));
  ASSERT_NE(square, nullptr);
  const auto found = again.find(static_cast<int>(square->GetTextureID()));
  ASSERT_NE(found, again.end()) << recorder.Describe();
  ASSERT_EQ(found->second.size(), 1u);
  EXPECT_EQ(found->second[0].width, 2);
  EXPECT_EQ(found->second[0].height, 2);
}

}  // namespace
