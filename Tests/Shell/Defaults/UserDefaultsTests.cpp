// The property-list user defaults: what text they accept, the file round
// trip, atomic replacement, and damaged files kept aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Shell/PropertyListUserDefaults.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

using shell::DefaultsValue;
using shell::PropertyListUserDefaults;
namespace fs = std::filesystem;

// Anything left from an earlier run is removed first.
std::string FreshFolder(const std::string& name) {
  const fs::path folder = fs::path(TestTemporaryPath(name));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream flushes and closes at the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Reports {
  std::vector<std::string> lines;
  // The sink captures this, so Reports must outlive the defaults object holding it, as it does by
  // being declared first in each test.
  PropertyListUserDefaults::Reporter Sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST(UserDefaultsText, StorableTextTable) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii <&>", true},
      {"\x01\x1f\x7f", true},
      {"\xc3\xa9", true},
      {"\xf4\x8f\xbf\xbf", true},               // U+10FFFF
      {std::string("a\0b", 3), false},          // NUL
      {"\xc3", false},                          // cut short
      {"\xc0\xaf", false},                      // overlong
      {"\xe0\x80\xaf", false},                  // overlong
      {"\xed\xa0\x80", false},                  // surrogate
      {"\xf4\x90\x80\x80", false},              // beyond U+10FFFF
      {"\x80", false},                          // stray trailing byte
      {"\xe2\x28\xa1", false},                  // bad trailing byte
  };
  // PrintToString shows the bytes escaped when a case fails.
  for (const auto& c : cases) EXPECT_EQ(shell::IsStorableText(c.first), c.second) << testing::PrintToString(c.first);
}

TEST(UserDefaultsMemory, RefusesKeysAndStringsThatAreNotText) {
  shell::MemoryUserDefaults defaults;
  // Keys and String values must be storable text, while Data takes any bytes.
  EXPECT_FALSE(defaults.Set("\xff", DefaultsValue::Integer(1)));
  EXPECT_FALSE(defaults.Set("k", DefaultsValue::String("\xff")));
  EXPECT_TRUE(defaults.Set("k", DefaultsValue::Data("\xff")));
  ASSERT_NE(defaults.Find("k"), nullptr);
  EXPECT_EQ(*defaults.Find("k"), DefaultsValue::Data("\xff"));
}

TEST(PropertyListDefaults, EveryKindRoundTripsThroughTheFile) {
  // The nested folders do not exist yet; saving creates them.
  const std::string path = FreshFolder("roundtrip") + "/nested/folder/Preferences.plist";
  // Covers both int64 extremes, an empty key and string, markup-like text with a control
  // character, and data holding a NUL.
  const std::map<std::string, DefaultsValue> values = {
      {"bool", DefaultsValue::Boolean(true)},
      {"negative", DefaultsValue::Integer(-5)},
      {"int64", DefaultsValue::Integer(INT64_MIN)},
      {"big", DefaultsValue::Integer(INT64_MAX)},
      {"real", DefaultsValue::Real(-0.1)},
      {"", DefaultsValue::String("")},
      {"</key><key>x", DefaultsValue::String("]]><!-- \x01 &#0;")},
      {"data", DefaultsValue::Data(std::string("\0\xff\x80", 3))},
  };
  Reports reports;
  {
    // Scoped so the writer is gone before the file is read back.
    PropertyListUserDefaults writer(path, reports.Sink());
    for (const auto& v : values) ASSERT_TRUE(writer.Set(v.first, v.second)) << v.first;
    ASSERT_TRUE(writer.Synchronize());
  }
  std::map<std::string, DefaultsValue> read;
  std::string problem;
  ASSERT_TRUE(PropertyListUserDefaults::ReadFile(path, read, problem)) << problem;
  EXPECT_EQ(read, values);
  // The file is a binary property list, and others get no read permission.
  EXPECT_EQ(ReadBytes(path).compare(0, 8, "bplist00"), 0);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
  EXPECT_TRUE(reports.lines.empty());
}

// Saving replaces the file by renaming a complete new one over it, so the
// old file is whole until the new one is; no temporary file stays behind.
TEST(PropertyListDefaults, SavingReplacesTheFileWhole) {
  const std::string folder = FreshFolder("atomic");
  const std::string path = folder + "/Preferences.plist";
  Reports reports;
  PropertyListUserDefaults defaults(path, reports.Sink());
  defaults.Set("a", DefaultsValue::Integer(1));
  ASSERT_TRUE(defaults.Synchronize());
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Opened before the second save and kept open across it.
  std::ifstream heldOpen(path, std::ios::binary);  // a reader of the old file

  defaults.Set("b", DefaultsValue::String("two"));
  ASSERT_TRUE(defaults.Synchronize());
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A different inode shows the file was replaced by a new one rather than rewritten in place.
  EXPECT_NE(before.st_ino, after.st_ino);
  const std::string oldBytes((std::istreambuf_iterator<char>(heldOpen)), std::istreambuf_iterator<char>());
  std::map<std::string, DefaultsValue> old;
  std::string problem;
  // The old bytes still form the old, complete file.
  const std::string oldCopy = folder + "/old.plist";
  WriteBytes(oldCopy, oldBytes);
  ASSERT_TRUE(PropertyListUserDefaults::ReadFile(oldCopy, old, problem)) << problem;
  EXPECT_EQ(old.size(), 1u);

  int entries = 0;
  // Counts everything but the copy made above; 1 means only Preferences.plist is left.
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path().filename() != "old.plist";
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(reports.lines.empty());
}

TEST(PropertyListDefaults, NothingToSaveWritesNothing) {
  const std::string path = FreshFolder("clean") + "/Preferences.plist";
  PropertyListUserDefaults defaults(path, nullptr);
  EXPECT_EQ(defaults.Find("x"), nullptr);
  EXPECT_TRUE(defaults.Synchronize());
  // Nothing was set, so no file is created.
  EXPECT_FALSE(fs::exists(path));
}

TEST(PropertyListDefaults, DamagedFilesAreReportedAndKeptAside) {
  std::string good;
  // A valid encoding; the "cut short" case drops its last 5 bytes.
  ASSERT_TRUE(PropertyListUserDefaults::Encode({{"score", DefaultsValue::Integer(99)}}, good));
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 5)},
      {"header only", "bplist00"},
      {"xml text", "<?xml version=\"1.0\"?><plist><dict></dict></plist>"},
      {"noise", std::string(300, '\xa5')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // A fresh folder per case, so no .corrupt copy carries over between cases.
    const std::string path = FreshFolder("damaged") + "/Preferences.plist";
    WriteBytes(path, c.second);
    Reports reports;
    PropertyListUserDefaults defaults(path, reports.Sink());
    EXPECT_EQ(defaults.Find("score"), nullptr);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("could not be read"), std::string::npos) << reports.lines[0];
    // The damaged bytes are copied aside unchanged.
    EXPECT_EQ(ReadBytes(path + ".corrupt"), c.second);
    defaults.Set("score", DefaultsValue::Integer(1));
    ASSERT_TRUE(defaults.Synchronize());
    // A later successful save leaves the copy untouched and adds no report.
    EXPECT_EQ(ReadBytes(path + ".corrupt"), c.second);
    EXPECT_EQ(reports.lines.size(), 1u);
  }
}

// A binary property list built object by object: 4-byte offsets and
// references, object 0 on top. offsetTableAt and topIndex override the
// trailer's fields to make hostile files.
struct PlistBuilder {
  // Encoded objects; an object's index here is the number Ref writes for it.
  std::vector<std::string> objects;
  int Add(const std::string& bytes) {
    objects.push_back(bytes);
    return static_cast<int>(objects.size()) - 1;
  }
  // The index as 4 big-endian bytes.
  static std::string Ref(uint32_t index) {
    return std::string{char(index >> 24), char(index >> 16), char(index >> 8), char(index)};
  }
  static std::string Big64(uint64_t v) {
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
    return out;
  }
  // Output: the 8-byte header, the objects, a table of 4-byte offsets, then a trailer of 6 zero
  // bytes, offset size 4, reference size 4, and the object count, top index and table position as
  // 8-byte big-endian values; the defaults give the real count, object 0 and the real table
  // position.
  std::string Bytes(int64_t offsetTableAt = -1, int64_t topIndex = 0, int64_t count = -1) const {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    for (const std::string& object : objects) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      out += object;
    }
    const uint64_t table = offsetTableAt < 0 ? out.size() : uint64_t(offsetTableAt);
    for (const uint32_t offset : offsets) out += Ref(offset);
    out += std::string(6, '\0') + char(4) + char(4);
    out += Big64(count < 0 ? objects.size() : uint64_t(count)) + Big64(uint64_t(topIndex)) + Big64(table);
    return out;
  }
};

// A dictionary of one entry "key" -> value object (which is added after).
PlistBuilder OneEntry(const std::string& value) {
  PlistBuilder b;
  // Object 0 refers to object 1 as the key and object 2 as the value, so the value passed in lands
  // at index 2.
  b.Add(std::string("\xD1") + PlistBuilder::Ref(1) + PlistBuilder::Ref(2));
  b.Add("\x53key");
  b.Add(value);
  return b;
}

TEST(PropertyListDefaults, FilesThatAreNotOneDictionaryOfScalarsAreSetAsideBeforeParsing) {
  // The value nests arrays far deeper than any stack holds.
  PlistBuilder deep = OneEntry(std::string("\xA1") + PlistBuilder::Ref(3));
  const int depth = 300000;
  // A chain: object 2 refers to 3, object 3 + i to 4 + i, and the last array, at index 300002,
  // refers to the integer added next at index 300003.
  for (int i = 0; i < depth; ++i) deep.Add(std::string("\xA1") + PlistBuilder::Ref(4 + i));
  deep.Add("\x10\x07");
  PlistBuilder good = OneEntry("\x10\x07");
  const std::string goodBytes = good.Bytes();
  const std::pair<const char*, std::string> cases[] = {
      {"deep nesting", deep.Bytes()},
      {"a container value", OneEntry(std::string("\xD0")).Bytes()},
      {"an array on top", [] {
         PlistBuilder b;
         b.Add("\xA0");
         return b.Bytes();
       }()},
      {"a top index beyond the table", good.Bytes(-1, 7)},
      {"an object count beyond the file", good.Bytes(-1, 0, 1 << 30)},
      {"an offset table beyond the file", good.Bytes(int64_t(1) << 40)},
      {"a reference beyond the table", OneEntry("\x10\x07").Bytes().replace(1 + 8 + 4, 4, PlistBuilder::Ref(99))},
      {"a string longer than the file", OneEntry("\x5F\x10\x7F" "abc").Bytes()},
      {"a key holding a NUL", [] {
         PlistBuilder b;
         b.Add(std::string("\xD1") + PlistBuilder::Ref(1) + PlistBuilder::Ref(2));
         b.Add(std::string("\x53k\0y", 4));
         b.Add("\x10\x07");
         return b.Bytes();
       }()},
      {"a data count of 2^64 - 1",
       OneEntry(std::string("\x4F\x13") + PlistBuilder::Big64(~uint64_t{0})).Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const std::string path = FreshFolder("hostile") + "/Preferences.plist";
    WriteBytes(path, c.second);
    Reports reports;
    PropertyListUserDefaults defaults(path, reports.Sink());
    EXPECT_EQ(defaults.Find("key"), nullptr);
    // Each case gives exactly one report and a .corrupt copy of its bytes.
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("could not be read"), std::string::npos) << reports.lines[0];
    EXPECT_EQ(ReadBytes(path + ".corrupt"), c.second);
  }
  // The builder's own well-formed file reads.
  const std::string path = FreshFolder("hostile") + "/Preferences.plist";
  WriteBytes(path, goodBytes);
  Reports reports;
  PropertyListUserDefaults defaults(path, reports.Sink());
  // The builder's unaltered file reads back, so each rejection above comes from the change made to
  // it.
  ASSERT_NE(defaults.Find("key"), nullptr);
  EXPECT_EQ(defaults.Find("key")->integer, 7);
  EXPECT_TRUE(reports.lines.empty());
}

TEST(PropertyListDefaults, EachDamagedStartKeepsItsOwnCopy) {
  const std::string path = FreshFolder("again") + "/Preferences.plist";
  const std::string damaged[] = {"first damage", "second damage", "third damage"};
  for (const std::string& bytes : damaged) {
    WriteBytes(path, bytes);
    Reports reports;
    PropertyListUserDefaults defaults(path, reports.Sink());
    EXPECT_EQ(defaults.Find("key"), nullptr);
    ASSERT_EQ(reports.lines.size(), 1u);
  }
  // Each damaged start keeps its copy under a new suffix instead of overwriting the previous one.
  EXPECT_EQ(ReadBytes(path + ".corrupt"), damaged[0]);
  EXPECT_EQ(ReadBytes(path + ".corrupt.1"), damaged[1]);
  EXPECT_EQ(ReadBytes(path + ".corrupt.2"), damaged[2]);
}

TEST(PropertyListDefaults, AFailedSaveIsReported) {
  const std::string folder = FreshFolder("blocked");
  // A regular file stands where the preferences folder must go, so the save cannot create it.
  WriteBytes(folder + "/file", "x");
  Reports reports;
  PropertyListUserDefaults defaults(folder + "/file/Preferences.plist", reports.Sink());
  defaults.Set("a", DefaultsValue::Integer(1));
  // The save fails and gives one report containing "cannot".
  EXPECT_FALSE(defaults.Synchronize());
  ASSERT_EQ(reports.lines.size(), 1u);
  EXPECT_NE(reports.lines[0].find("cannot"), std::string::npos) << reports.lines[0];
  EXPECT_EQ(defaults.Find("a")->integer, 1);  // still held, for a later save
}

}  // namespace
