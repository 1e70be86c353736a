/*
 * Tests the global tag and layer tables: the built-in names, how a TagManager reads and writes
 * user tags and layer names through a fake transfer, and how clashing registrations are refused
 * and logged. The tables outlive the TagManager instances made here, so the fixture resets them to
 * the defaults before and after each test. Read and WrittenTags each create a throwaway manager,
 * transfer it in one direction and destroy it, to drive a load or a save.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <gtest/gtest.h>

#include "Tests/Core/FakeTransfer.h"
#include "Tests/Core/SceneTestClasses.h"

namespace {

typedef std::vector<std::string> Strings;

class TagManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClassesRegistered();
    RegisterDefaultTagsAndLayers();
  }
  void TearDown() override { RegisterDefaultTagsAndLayers(); }

  // Reads a tag manager whose data holds these user tags and layer names.
  void Read(const Strings& tags, const std::map<int, std::string>& layers) {
    TagManager* manager = static_cast<TagManager*>(Object::CreateInstance(ClassID(TagManager)));
    FakeTransfer read(FakeTransfer::kRead);
    read.SetReadValue("tags", tags);
    for (const auto& layer : layers) read.SetReadValue(TagManager::GetLayerFieldName(layer.first), layer.second);
    manager->Transfer(read);
    DestroySingleObject(manager);
  }
  Strings WrittenTags() {
    TagManager* manager = static_cast<TagManager*>(Object::CreateInstance(ClassID(TagManager)));
    FakeTransfer write(FakeTransfer::kWrite);
    manager->Transfer(write);
    DestroySingleObject(manager);
    return write.Written<Strings>("tags");
  }
};

TEST_F(TagManagerTest, DefaultsConvertBothWays) {
  struct TagCase {
    unsigned tag;
    const char* name;
  };
  const TagCase tags[] = {{0, "Untagged"}, {1, "Respawn"},   {2, "Finish"},        {3, "EditorOnly"},
                          {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
  for (const TagCase& c : tags) {
    EXPECT_EQ(TagManager::TagToString(c.tag), c.name);
    EXPECT_EQ(TagManager::StringToTag(c.name), static_cast<int>(c.tag));
  }
  // Tag 4 and layer 3 have no default name, so they convert to an empty string. Unknown names give
  // -1.
  EXPECT_EQ(TagManager::TagToString(4), "");
  EXPECT_EQ(TagManager::StringToTag("Enemy"), -1);

  const TagCase layers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}};
  for (const TagCase& c : layers) {
    EXPECT_EQ(TagManager::LayerToString(c.tag), c.name);
    EXPECT_EQ(TagManager::StringToLayer(c.name), static_cast<int>(c.tag));
  }
  EXPECT_EQ(TagManager::LayerToString(3), "");
  EXPECT_EQ(TagManager::StringToLayer("Enemies"), -1);

  ConsoleCapture console;
  // Layers run from 0 to 31, so 32 is out of range: it gives an empty name and a logged error.
  EXPECT_EQ(TagManager::LayerToString(32), "");
  EXPECT_NE(console.Text().find("Layer index out of bounds\n \n(Filename: Runtime/BaseClasses/Tags Line: 136)"),
            std::string::npos)
      << console.Text();
}

TEST_F(TagManagerTest, TransferBodyFieldsAndFlags) {
  TagManager* manager = static_cast<TagManager*>(Object::CreateInstance(ClassID(TagManager)));
  FakeTransfer typeTree(FakeTransfer::kTypeTree);
  manager->Transfer(typeTree);
  DestroySingleObject(manager);
  // There is one field for the tag list and one per layer from 0 to 31. The eight built-in layers
  // carry the 0x10 flag bit that user layers lack.
  ASSERT_EQ(typeTree.fields.size(), 33u);
  EXPECT_EQ(typeTree.fields[0].name, "tags");
  EXPECT_EQ(typeTree.fields[0].metaFlags, 0x800);
  EXPECT_EQ(typeTree.fields[1].name, "Builtin Layer 0");
  EXPECT_EQ(typeTree.fields[1].metaFlags, 0x810);
  EXPECT_EQ(typeTree.fields[8].name, "Builtin Layer 7");
  EXPECT_EQ(typeTree.fields[9].name, "User Layer 8");
  EXPECT_EQ(typeTree.fields[9].metaFlags, 0x800);
  EXPECT_EQ(typeTree.fields[32].name, "User Layer 31");
}

TEST_F(TagManagerTest, WrittenTagsAlwaysEndWithOneEmptyName) {
  // With no user tags, the list still holds a single empty name.
  EXPECT_EQ(WrittenTags(), Strings{""});
  // Reading that back registers tag 20000 with the empty name.
  Read(WrittenTags(), {});
  EXPECT_EQ(TagManager::StringToTag(""), 20000);

  Read({"Enemy", "Pickup"}, {});
  // User tags are numbered from 20000 in list order.
  EXPECT_EQ(TagManager::StringToTag("Enemy"), 20000);
  EXPECT_EQ(TagManager::StringToTag("Pickup"), 20001);
  EXPECT_EQ(TagManager::TagToString(20001), "Pickup");
  EXPECT_EQ(WrittenTags(), (Strings{"Enemy", "Pickup", ""}));
}

TEST_F(TagManagerTest, ReadingCannotChangeBuiltInTagsOrLayers) {
  ConsoleCapture console;
  Read({"Player", "Boss"}, {{3, "Hacked"}, {4, "Lava"}, {9, "Enemies"}});
  EXPECT_NE(console.Text().find("Default GameObject Tag: Player already registered"), std::string::npos);
  // A name that clashes with a default tag keeps its default number. Its list slot is still
  // numbered, so "Boss" gets 20001, not 20000.
  EXPECT_EQ(TagManager::StringToTag("Player"), 6);
  EXPECT_EQ(TagManager::TagToString(20000), "Player");  // the number still gets the name
  EXPECT_EQ(TagManager::StringToTag("Boss"), 20001);
  // Layers 0 to 7 are not taken from the data, so the name read for layer 3 is ignored even though
  // that layer has none. User layer 9 is read.
  EXPECT_EQ(TagManager::StringToLayer("Hacked"), -1);
  EXPECT_EQ(TagManager::LayerToString(4), "Water");
  EXPECT_EQ(TagManager::StringToLayer("Enemies"), 9);
  EXPECT_EQ(TagManager::LayerToString(9), "Enemies");
}

TEST_F(TagManagerTest, RepeatedRegistrationsKeepTheFirstAndAreLogged) {
  ConsoleCapture console;
  // Each call clashes on one side: tag 1 already has a name, "Water" already names layer 4, and
  // layer 0 already has a name. The clashing mapping keeps its first value. Where the other
  // direction was free, as for "Other" and layer 9, it is still added.
  RegisterTag(1, "Other");
  RegisterLayer(9, "Water");
  RegisterLayer(0, "NotDefault");
  const std::string& text = console.Text();
  const std::string source = "\n \n(Filename: Runtime/BaseClasses/Tags Line: ";
  EXPECT_NE(text.find("Default GameObject Tag for name: Other already registered" + source + "56)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Default GameObject BitMask: Water already registered" + source + "155)"), std::string::npos);
  EXPECT_NE(text.find("Default GameObject BitMask for name: NotDefault already registered" + source + "160)"),
            std::string::npos);
  EXPECT_EQ(TagManager::TagToString(1), "Respawn");
  EXPECT_EQ(TagManager::StringToTag("Other"), 1);  // the name itself was new
  EXPECT_EQ(TagManager::StringToLayer("Water"), 4);
  EXPECT_EQ(TagManager::LayerToString(9), "Water");  // the layer had no name yet
  EXPECT_EQ(TagManager::LayerToString(0), "Default");
}

}  // namespace
