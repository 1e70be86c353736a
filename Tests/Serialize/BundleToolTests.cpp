// The bundle tools: type-tree driven encoding and decoding of object bytes,
// scene descriptions, and the korvo-bundle / korvo-dump executables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"
#include "Tests/Serialize/SerializedFileTestFiles.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/TypeTreeValueCodec.h"
#include "Tools/Dump/SerializedFileDump.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Fixture for the bundle tool tests: adds a class layout cache to SerializeObjectTest, plus
// helpers that look up one class's layout or build a one-object file from a description text and
// return that object's bytes.
class BundleToolTest : public SerializeObjectTest {
 protected:
  // Looks the class up in m_Layouts and reports the cache's error text through a non-fatal
  // expectation when no layout comes back.
  const ClassLayout& Layout(int classID) {
    std::string error;
    const ClassLayout* layout = m_Layouts.Get(classID, error);
    EXPECT_NE(layout, nullptr) << error;
    return *layout;
  }
  // Bytes of the only object of a one-object description.
  std::vector<uint8_t> BuildOne(const std::string& text, std::string* error = nullptr) {
    // Returns an empty vector on failure, and the error tests below rely on that; the reason is
    // copied out only when the caller passes a string for it.
    std::vector<uint8_t> file;
    std::string reason;
    if (!BuildSerializedFileFromText(text, m_Layouts, file, reason)) {
      if (error) *error = reason;
      return {};
    }
    // Reopens the built file through the serialized-file reader so the object's byte range comes
    // from the file's own object table. This is the range the player would read, not an offset
    // assumed by the test.
    MemoryFile memory(file);
    EXPECT_TRUE(memory.opened);
    // Only object 0 is sliced out: at(0) throws if the file holds no objects, and any later
    // objects are ignored.
    const ObjectEntry& entry = memory.file.GetObjects().at(0);
    return std::vector<uint8_t>(file.begin() + entry.byteStart, file.begin() + entry.byteStart + entry.byteSize);
  }

  // Shared by Layout, BuildOne and the describe and dump calls. Each layout exposes a type tree
  // (.tree) and default field values (.defaults), both used below.
  ClassLayoutCache m_Layouts;
};

// Outcome of one shell command run by RunTool.
struct ToolRun {
  // The process's exit status, or -1 when it did not exit normally.
  int exitCode;
  std::string output;  // standard output and error together
};

// Redirects both streams of the command into one temporary file and reads it back, so output
// interleaves standard output and error. Every run reuses the same path and overwrites the
// previous output.
ToolRun RunTool(const std::string& command) {
  const std::string outputPath = TestTemporaryPath("tool-output.txt");
  // std::system returns a wait status, not an exit code, so it is decoded below with the
  // sys/wait.h macros.
  const int status = std::system((command + " > " + outputPath + " 2>&1").c_str());
  std::ifstream in(outputPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A signal (a crash) is never an acceptable way out.
  EXPECT_TRUE(WIFEXITED(status)) << command;
  // A run killed by a signal fails the expectation above and still returns -1, so a caller
  // comparing exit codes fails as well.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Reads the whole file as raw bytes; a missing file gives an empty vector, which is why callers
// assert on non-empty results.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode writes the text's newlines unchanged, so descriptions and dumped JSON round trip
// byte for byte.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Every standard field shape: the bytes a class's transfer writes decode
// with its own type tree and encode back to the same bytes.
TEST_F(BundleToolTest, TreeDrivenCodecReproducesTransferBytes) {
  // Every object gets non-default values so that each field shape carries distinctive bytes; a
  // codec that skipped or misplaced a field would then change the output.
  LayoutTestObject* layout = Make<LayoutTestObject>();
  layout->SetName("layout");
  layout->m_Flag = true;
  layout->m_Value = -2.75f;
  layout->m_Text = "hello";
  layout->m_Bytes = {1, 2, 3};
  layout->m_Last = 0xEE;

  ShapeTestObject* shape = Make<ShapeTestObject>();
  shape->m_Int = -7;
  shape->m_Position = Vector3f(1.0f, 0.1f, -3.0f);
  shape->m_Matrix = Matrix4x4f();
  for (int i = 0; i < 16; ++i) shape->m_Matrix.m_Data[i] = float(i) * 0.5f;
  shape->m_Ints = {5, -6, 7};
  shape->m_Label = "label";
  shape->m_Lookup = {{"a", 1}, {"bc", 2}};
  shape->m_Pair = {3, 0.25f};
  shape->m_Double = 1e300;
  shape->m_Short = -300;
  shape->m_UShort = 65000;
  shape->m_Char = 'q';
  shape->m_SignedEnum = kTestSignedA;
  shape->m_UnsignedEnum = kTestUnsignedB;
  shape->m_Tint.a = std::nanf("");  // survives as its bit pattern

  TypelessTestObject* typeless = Make<TypelessTestObject>();
  typeless->m_Blob = {9, 8, 7, 6, 5};
  typeless->m_Floats = {1.5f, -0.0f};
  typeless->m_Ints = {1, 2, 3};

  FixedTestObject* fixed = Make<FixedTestObject>();
  fixed->m_A = 1;
  fixed->m_Flag = true;

  ReferenceTestObject* references = Make<ReferenceTestObject>();
  references->m_List.resize(2);
  references->m_Number = 42;

  // For each object: write its bytes with the class's own transfer, decode them into JSON with the
  // class's type tree, encode that JSON again, and compare. The comparison uses hex dumps so that
  // a mismatch prints as readable bytes.
  for (Object* object : std::vector<Object*>{layout, shape, typeless, fixed, references}) {
    SCOPED_TRACE(object->GetClassName());
    std::vector<uint8_t> bytes;
    WriteObjectToVector(*object, &bytes, kReadWriteFromSerializedFile);
    const ClassLayout& classLayout = Layout(object->GetClassID());
    OrderedJson fields;
    std::string error;
    ASSERT_TRUE(DecodeObjectBytes(classLayout.tree, bytes.data(), bytes.size(), fields, error)) << error;
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeObjectBytes(classLayout.tree, fields, encoded, error)) << error;
    EXPECT_EQ(HexDump(encoded), HexDump(bytes));
  }
}

// Floats are written with the fewest digits that give the same bits back;
// every bit pattern survives JSON text (non-finite ones as "0x..." strings).
TEST_F(BundleToolTest, FloatsSurviveTheJsonTextBitForBit) {
  // A default FixedTestObject supplies the template bytes; only the four bytes of m_B are replaced
  // on each pass.
  FixedTestObject* fixed = Make<FixedTestObject>();
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*fixed, &bytes, kReadWriteFromSerializedFile);
  const ClassLayout& layout = Layout(CLASS_FixedTestObject);
  // A fixed-seed linear congruential generator makes the 20000 patterns the same on every run, so
  // a failure can be reproduced.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    // The first four passes use the listed patterns instead of generator output; every later pass
    // uses the generator state.
    const uint32_t bits = i < 4 ? std::vector<uint32_t>{0x80000000u, 0x7F800000u, 0x00000001u, 0x3CA3D70Au}[i] : state;
    std::memcpy(&bytes[4], &bits, 4);  // m_B follows the 4-byte m_A
    OrderedJson fields;
    std::string error;
    ASSERT_TRUE(DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), fields, error)) << error;
    // Dumping to text and parsing again makes the round trip go through JSON text. Without this
    // step, only the in-memory JSON value would be tested.
    const OrderedJson parsed = OrderedJson::parse(fields.dump());
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeObjectBytes(layout.tree, parsed, encoded, error)) << error;
    // ASSERT stops at the first bad pattern and prints the bits in hex next to the JSON text they
    // became.
    ASSERT_EQ(encoded, bytes) << std::hex << bits << " as " << fields["m_B"].dump();
  }
  // Stored little-endian, these bytes read as 0x3CA3D70A, the same pattern as the fourth listed
  // case.
  std::memcpy(&bytes[4], "\x0A\xD7\xA3\x3C", 4);  // 0.02f
  OrderedJson fields;
  std::string error;
  ASSERT_TRUE(DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), fields, error));
  // Shortest round-trip formatting must give "0.02" here, not a longer decimal expansion of the
  // stored float.
  EXPECT_EQ(fields["m_B"].dump(), "0.02");
}

// A description names only some fields; the rest come from the default
// object's own bytes (a default rotation has w = 1), records may be given in
// part, and the result is what the class's reader expects.
TEST_F(BundleToolTest, DescriptionFieldsOverlayTheDefaultObject) {
  // Every LayoutTestObject field is given. m_Bytes is a hex string ("070809" becomes bytes 7, 8,
  // 9), and m_Last 170 is stored as 0xAA.
  const std::vector<uint8_t> bytes = BuildOne(R"({"objects": [{"class": "LayoutTestObject", "pathID": 1,
      "fields": {"m_Name": "Ab", "m_Flag": true, "m_Value": 1.5, "m_Text": "hello", "m_Bytes": "070809",
                 "m_Last": 170}}]})");
  // Offsets traced: a 4-byte count plus "Ab" ends at 6 and pads to 8; the flag sits at 8; the
  // float fills 9..12 with no alignment; the text count starts at 13, and "hello" ends at 22 and
  // pads to 24; the byte array ends at 31 and pads to 32; m_Last is byte 32, for 33 bytes in all.
  const std::vector<uint8_t> expected = {
      2, 0, 0, 0, 'A', 'b', 0, 0,                // m_Name, aligned after
      1,                                         // m_Flag
      0x00, 0x00, 0xC0, 0x3F,                    // m_Value 1.5, unaligned
      5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0,  // m_Text at 13, padded to 24
      3, 0, 0, 0, 7, 8, 9, 0,                    // m_Bytes, aligned after
      0xAA};                                     // m_Last: nothing pads the end
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(HexDump(bytes), HexDump(expected));

  // Reading the built bytes through the class's own reader checks the layout against the reader,
  // not only against the table above.
  LayoutTestObject* read = Make<LayoutTestObject>();
  ASSERT_TRUE(ReadObjectFromVector(read, bytes));
  EXPECT_EQ(std::string(read->GetName()), "Ab");
  EXPECT_TRUE(read->m_Flag);
  EXPECT_EQ(read->m_Value, 1.5f);
  EXPECT_EQ(read->m_Text, "hello");
  EXPECT_EQ(read->m_Bytes, (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(read->m_Last, 0xAA);

  // Each record here is given only in part. m_Rotation has just x, m_Matrix just e00, and the
  // reference just m_PathID. The other members must come from the default object's bytes, which is
  // why the default w of 1 survives below.
  const std::vector<uint8_t> shapeBytes = BuildOne(R"({"objects": [{"class": "ShapeTestObject", "pathID": 1,
      "fields": {"m_Rotation": {"x": 0.5}, "m_Matrix": {"e00": 1}, "m_Lookup": [{"first": "k", "second": 4}],
                 "m_Text": {"m_PathID": 12}}}]})");
  ShapeTestObject* shape = Make<ShapeTestObject>();
  ASSERT_TRUE(ReadObjectFromVector(shape, shapeBytes));
  EXPECT_EQ(shape->m_Rotation.x, 0.5f);
  EXPECT_EQ(shape->m_Rotation.w, 1.0f);
  EXPECT_EQ(shape->m_Lookup.at("k"), 4);
  EXPECT_EQ(shape->m_Matrix.Get(0, 0), 1.0f);
}

TEST_F(BundleToolTest, DescriptionErrorsNameTheProblem) {
  // Each case pairs a bad description with a substring its error must contain.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"objects": [{"class": "NoSuchClass", "pathID": 1}]})", "unknown class \"NoSuchClass\""},
      {R"({"objects": [{"class": "NamedObject", "pathID": 1}]})", "abstract"},
      {R"({"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Nam": "x"}}]})",
       "m_Nam: no such field in TextAsset"},
      {R"({"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Name": 5}}]})",
       "m_Name: expected a string, got number"},
      {R"({"objects": [{"class": "LayoutTestObject", "pathID": 1, "fields": {"m_Last": 256}}]})",
       "m_Last: value 256 out of range for UInt8"},
      {R"({"objects": [{"class": "LayoutTestObject", "pathID": 1, "fields": {"m_Bytes": "0g"}}]})",
       "m_Bytes: expected a string of hex digit pairs"},
      {R"({"objects": [{"class": "ShapeTestObject", "pathID": 1, "fields": {"m_Ints": [1, "2"]}}]})",
       "m_Ints[1]: expected an integer"},
      {R"({"objects": [{"class": "ShapeTestObject", "pathID": 1, "fields": {"m_Position": {"w": 1}}}]})",
       "m_Position.w: no such field in Vector3f"},
      {R"({"objects": [{"class": "TextAsset", "pathID": 3}, {"class": "TextAsset", "pathID": 3}]})",
       "path id 3 is used by an earlier object"},
      {R"({"objects": [{"class": "TextAsset", "pathID": 3.5}]})", "\"pathID\" must be a 32-bit integer"},
      {R"({"objects": [{"class": "TextAsset", "pathID": 1, "colour": 1}]})", "unknown key \"colour\""},
      {R"({"externals": [{"guid": "00"}], "objects": []})", "\"path\" must be a string"},
  };
  // Each case must make BuildOne fail with an empty result, and its error must mention the
  // expected problem.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_TRUE(BuildOne(c.text, &error).empty());
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Bytes that do not fit the tree are reported with the field and the check.
TEST_F(BundleToolTest, DecodingIsBoundsChecked) {
  // LayoutTestObject's fields are m_Name, m_Flag, m_Value, m_Text, m_Bytes and m_Last, the order
  // traced in the byte cases below.
  const ClassLayout& layout = Layout(CLASS_LayoutTestObject);
  // Each case pairs truncated or malformed object bytes with the error text its decode must
  // produce.
  const struct {
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {{2, 0, 0}, "m_Name.size: needs 4 bytes"},
      {{0xFF, 0xFF, 0xFF, 0x7F, 'x'}, "m_Name: element count 2147483647 needs more than the 1 bytes left"},
      {{0, 0, 0, 0x80}, "m_Name: negative element count"},
      // name, flag, value, empty text (padded to 16), empty byte array: no m_Last
      {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "m_Last: needs 1 bytes"},
      {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 7, 7},
       "2 bytes left over after the last field"},
  };
  // Every case must fail to decode and must name the field and the check that failed.
  for (const auto& c : cases) {
    OrderedJson fields;
    std::string error;
    EXPECT_FALSE(DecodeObjectBytes(layout.tree, c.bytes.data(), c.bytes.size(), fields, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// A description is JSON text: a stored string that is not UTF-8 cannot go
// into one (the text dump still shows the file).
TEST_F(BundleToolTest, DescribingRefusesTextThatIsNotUTF8) {
  // A 0xFF byte never occurs in valid UTF-8, so the name cannot be carried as a JSON string.
  TextAsset* asset = Make<TextAsset>();
  asset->SetName("bad\xff");
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*asset, &bytes, kReadWriteFromSerializedFile);
  // The file holds just this one object, under path id 1, so the error below can name it.
  SerializedFileWriter writer;
  writer.AddObject(1, ClassID(TextAsset), ClassID(TextAsset), bytes);
  const std::string path = TestTemporaryPath("not-utf8.assets");
  ASSERT_TRUE(writer.WriteToFile(path));

  OrderedJson description;
  std::string error;
  // Describing must fail and name both the object's path id and the field.
  EXPECT_FALSE(DescribeSerializedFile(path, m_Layouts, description, error));
  EXPECT_NE(error.find("object path id 1: field m_Name holds text that is not UTF-8"), std::string::npos) << error;
  std::ostringstream text;
  // The text dump must still succeed and show the name's readable start.
  EXPECT_TRUE(DumpSerializedFileText(path, m_Layouts, text, error)) << error;
  EXPECT_NE(text.str().find("m_Name: \"bad"), std::string::npos) << text.str();
}

// The reader aligns relative to the stream the object lies in; so does the
// dump, also for an object that does not start at a multiple of 4.
TEST_F(BundleToolTest, ObjectStartingOffAMultipleOfFourDecodesAsTheReaderReadsIt) {
  // The object starts at data offset 1, so a 5-byte m_Name (count plus 'a') ends at stream offset
  // 6 and pads to 8: two zeros, not the three an object-relative alignment would give. m_Script
  // then runs from 8 to 14 and pads to 16 with one zero.
  const std::vector<uint8_t> object = {1, 0, 0, 0, 'a', 0, 0,         // m_Name, padded to the stream's multiple of 4
                                       3, 0, 0, 0, 'x', 'y', 'z', 0,  // m_Script
                                       0, 0, 0, 0};                   // m_PathName
  TestFileLayout layout;
  // A filler byte ahead of the object pushes its start to data offset 1.
  layout.objectData = {0xEE};
  layout.objectData.insert(layout.objectData.end(), object.begin(), object.end());
  TestFileObject entry;
  entry.pathID = 1;
  entry.byteStart = 1;  // the data offset is a multiple of 16
  entry.byteSize = static_cast<uint32_t>(object.size());
  entry.classID = ClassID(TextAsset);
  entry.typeID = ClassID(TextAsset);
  layout.objects.push_back(entry);
  const std::vector<uint8_t> bytes = BuildTestFile(layout);
  // With the data offset a multiple of 4, alignment relative to the stream matches alignment
  // relative to the data start, so the padding traced above holds.
  ASSERT_EQ(TestFileDataOffset(layout) % 4, 0u);

  MemoryFile memory(bytes);
  ASSERT_TRUE(memory.opened) << memory.file.GetOpenFailure();
  {
    // The capture must stay empty: any console message from the reader, such as a read-size
    // complaint, fails the check below.
    ConsoleCapture capture;
    Object* read = nullptr;
    // Reads path id 1 through the player's own reader, to show what correct bytes look like before
    // the tools are compared against it.
    memory.file.ReadObject(1, 0, kCreateObjectDefault, false, nullptr, read);
    ASSERT_NE(read, nullptr);
    m_Objects.push_back(read);
    EXPECT_STREQ(read->GetName(), "a");
    EXPECT_EQ(static_cast<TextAsset*>(read)->GetScript(), "xyz");
    EXPECT_EQ(capture.Text(), "");
  }

  const std::string path = TestTemporaryPath("misaligned.assets");
  WriteBytes(path, bytes);
  OrderedJson description;
  std::string error;
  // Describing must apply the same stream-relative padding as the reader; otherwise m_Script would
  // be read from the wrong offset.
  ASSERT_TRUE(DescribeSerializedFile(path, m_Layouts, description, error)) << error;
  EXPECT_EQ(description["objects"][0]["fields"],
            OrderedJson::parse(R"({"m_Name": "a", "m_Script": "xyz", "m_PathName": ""})"));
  std::ostringstream text;
  EXPECT_TRUE(DumpSerializedFileText(path, m_Layouts, text, error)) << error;
  EXPECT_NE(text.str().find("m_Script: \"xyz\""), std::string::npos) << text.str();
}

// The executables end to end: describe, write, dump, describe again and
// write again gives the same bytes; the text dump shows fields by name.
TEST(BundleToolBinaries, BundleThenDumpRoundTripIsByteIdentical) {
  // Every path comes from TestTemporaryPath, so the four files never collide with one another.
  const std::string description = TestTemporaryPath("scene.json");
  const std::string first = TestTemporaryPath("scene.assets");
  const std::string dumped = TestTemporaryPath("dumped.json");
  const std::string second = TestTemporaryPath("rewritten.assets");
  // Objects are listed out of path id order. The second has typeID -1 and a non-ASCII name, so
  // both must survive the dump and rebuild.
  WriteText(description, R"({
    "externals": [{"path": "library/korvo default resources", "guid": "0000000000000000e000000000000000"}],
    "objects": [
      {"class": "TextAsset", "pathID": 9, "fields": {"m_Name": "notes", "m_Script": "line one\nline two"}},
      {"class": "TextAsset", "pathID": 2, "typeID": -1, "fields": {"m_Name": "Grüße", "m_PathName": "a/b.txt"}}
    ]})");
  ToolRun run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + description + " " + first);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The plain dump must report the format version, the external as file id 1, and each object with
  // its class and type id.
  run = RunTool(std::string(KORVO_DUMP_TOOL) + " " + first);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("format version 9"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("file id 1: path \"library/korvo default resources\""), std::string::npos);
  EXPECT_NE(run.output.find("path id 2: class 49 (TextAsset), type id -1"), std::string::npos);
  EXPECT_NE(run.output.find("m_Script: \"line one\\nline two\""), std::string::npos) << run.output;

  // The JSON dump is captured from the tool's output and used directly as a description. RunTool
  // merges standard error into that output, so any extra message would make the second build fail.
  run = RunTool(std::string(KORVO_DUMP_TOOL) + " --json " + first);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  WriteText(dumped, run.output);
  run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + dumped + " " + second);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<uint8_t> firstBytes = ReadBytes(first);
  ASSERT_FALSE(firstBytes.empty());
  // Equal bytes show that a description recovered from a file rebuilds the identical file.
  EXPECT_EQ(firstBytes, ReadBytes(second));

  // The written file is what the player's reader accepts.
  EnsureSerializeTestClassesRegistered();
  SerializedFile file;
  ASSERT_TRUE(file.InitializeFromFile(first, ResourceImageGroup(), 16 * 1024, 4, 0));
  Object* object = nullptr;
  file.ReadObject(2, 0, kCreateObjectDefault, false, nullptr, object);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(std::string(object->GetName()), "Grüße");
  // No fixture owns this object, so the test destroys it here.
  DestroySingleObject(object);
}

TEST(BundleToolBinaries, BadInputGivesAMessageAndANonZeroExit) {
  const std::string description = TestTemporaryPath("bad.json");
  // m_Size is not a TextAsset field, so the build must stop with exit code 1.
  WriteText(description, R"({"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Size": 1}}]})");
  ToolRun run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + description + " " + TestTemporaryPath("bad.assets"));
  EXPECT_EQ(run.exitCode, 1);
  // The message must name the object by index, class and path id before the field error.
  EXPECT_NE(run.output.find("objects[0] (TextAsset, path id 1): m_Size: no such field in TextAsset"),
            std::string::npos)
      << run.output;

  // A good file to break in several ways.
  const std::string good = TestTemporaryPath("good.json");
  WriteText(good, R"({"objects": [{"class": "TextAsset", "pathID": 1, "fields": {"m_Name": "abc"}}]})");
  const std::string goodFile = TestTemporaryPath("good.assets");
  ASSERT_EQ(RunTool(std::string(KORVO_BUNDLE_TOOL) + " " + good + " " + goodFile).exitCode, 0);
  const std::vector<uint8_t> bytes = ReadBytes(goodFile);
  MemoryFile memory(bytes);
  ASSERT_TRUE(memory.opened);
  // The first object's start is taken from the good file's object table, so the length patch below
  // lands on m_Name's count.
  const size_t objectStart = static_cast<size_t>(memory.file.GetObjects()[0].byteStart);

  // Each case is a corrupted copy of the good file, paired with the message the dump tool must
  // print.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expected;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3),
       "header file size does not match the container length"},
      {"too short for a header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
       "file shorter than the 20-byte header"},
      {"not a serialized file", std::vector<uint8_t>(64, 'z'), "is not a readable serialized file"},
      {"hostile string length", [&] {
         std::vector<uint8_t> b = bytes;
         // Overwrites m_Name's element count with 0x7FFFFFF0, which is 2147483632, far more than
         // the bytes left in the file.
         PutLittleEndian32(b, objectStart, 0x7FFFFFF0u);
         return b;
       }(), "object path id 1 (TextAsset) does not decode: m_Name: element count 2147483632"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TestTemporaryPath("broken.assets");
    WriteBytes(path, c.bytes);
    // Both the text and the JSON dump must reject each broken file the same way.
    for (const char* option : {"", "--json "}) {
      run = RunTool(std::string(KORVO_DUMP_TOOL) + " " + option + path);
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
  }

  // A file that is not there is named as missing, not as a short file.
  for (const char* option : {"", "--json "}) {
    run = RunTool(std::string(KORVO_DUMP_TOOL) + " " + option + TestTemporaryPath("no-such.assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("does not exist or is not a file"), std::string::npos) << run.output;
  }
}

// A byte array whose bytes lie in the file's resource image is written as
// its count and offset there; with the image beside the file it decodes
// back to the same place (and bytes), without one the count does not fit.
TEST_F(BundleToolTest, AnArrayInTheResourceImageIsItsCountAndPlace) {
  const ClassLayout& layout = Layout(CLASS_LayoutTestObject);
  // Starting from the layout's default fields means only the two fields set below differ from a
  // default object.
  OrderedJson fields = layout.defaults;
  // m_Bytes is given as a record of size and offset in the resource image, not as a hex string of
  // bytes.
  fields["m_Bytes"] = OrderedJson{{"ri_size", 40}, {"ri_offset", 16}};
  fields["m_Last"] = 5u;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeObjectBytes(layout.tree, fields, bytes, error)) << error;
  OrderedJson decoded;
  // Decoding without resource-image support must fail, because the count of 40 is read as 40
  // in-object bytes that the data does not hold.
  EXPECT_FALSE(DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), decoded, error));
  // With the last argument true, the same bytes decode back to the ri_size and ri_offset record.
  ASSERT_TRUE(DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), decoded, error, 0, true)) << error;
  EXPECT_EQ(decoded["m_Bytes"], fields["m_Bytes"]);
  EXPECT_EQ(decoded["m_Last"], 5u);
  std::vector<uint8_t> again;
  ASSERT_TRUE(EncodeObjectBytes(layout.tree, decoded, again, error)) << error;
  EXPECT_EQ(again, bytes);
  // Arrays whose bytes are in the object still decode as bytes.
  fields["m_Bytes"] = "0102";
  ASSERT_TRUE(EncodeObjectBytes(layout.tree, fields, bytes, error)) << error;
  ASSERT_TRUE(DecodeObjectBytes(layout.tree, bytes.data(), bytes.size(), decoded, error, 0, true)) << error;
  EXPECT_EQ(decoded["m_Bytes"], "0102");
}

// A reference the written bundle could never resolve is refused with the
// object and the field: a file id past the file's externals, or a path id
// that the built-in resources or a level's shared assets do not hold (the
// player would load it as null, and a mesh renderer over a missing mesh
// draws nothing). What the files do hold, a baked font's made objects
// included, and null references pass.
TEST(BundleToolBinaries, ABundleRefusesReferencesThatResolveToNothing) {
  const std::string builtin = R"({"path": "library/korvo default resources", "guid": "0000000000000000e000000000000000"})";
  const std::string shared = R"({"path": "sharedassets0.assets"})";
  const std::string plane = R"({"class": "Mesh", "pathID": 10209, "mesh": {"primitive": "plane"}})";
  const std::string font = R"({"class": "Shader", "pathID": 41},
      {"class": "Font", "pathID": 40, "fields": {"m_Name": "Face"}, "bake": {"face": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
       "size": 8, "texture": 42, "material": 43, "shader": {"m_FileID": 0, "m_PathID": 41}}})";
  // Builds a bundle description with one level: a GameObject whose components are a Transform and
  // a MeshFilter. The MeshFilter's m_Mesh reference, the level's externals, and the objects in the
  // shared assets and default resources are filled in from the arguments.
  auto bundle = [&](const std::string& externals, const std::string& mesh, const std::string& resources,
                    const std::string& sharedObjects) {
    return R"({"levels": [{"externals": [)" + externals + R"(], "objects": [
        {"class": "GameObject", "pathID": 1, "fields": {"m_Name": "Plane", "m_Component": [
          {"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}}, {"first": 33, "second": {"m_FileID": 0, "m_PathID": 3}}]}},
        {"class": "Transform", "pathID": 2, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1}}},
        {"class": "MeshFilter", "pathID": 3, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 1}, "m_Mesh": )" +
           mesh + R"(}}],
      "sharedAssets": {"objects": [)" + sharedObjects + R"(]}}],
      "defaultResources": {"objects": [)" + resources + "]}}";
  };
  // A null expected text means the tool must write the bundle; otherwise it must fail with that
  // message.
  const struct {
    const char* name;
    std::string description;
    const char* expected;  // null: written
  } cases[] = {
      {"the built-in plane", bundle(builtin, R"({"m_FileID": 1, "m_PathID": 10209})", plane, ""), nullptr},
      {"a path named in another case", bundle(R"({"path": "Library/Korvo Default Resources"})",
                                              R"({"m_FileID": 1, "m_PathID": 10209})", plane, ""), nullptr},
      {"a null reference through an external", bundle("", R"({"m_FileID": 1, "m_PathID": 0})", "", ""), nullptr},
      {"a baked font's material", bundle(builtin, R"({"m_FileID": 1, "m_PathID": 43})", font, ""), nullptr},
      {"a mesh in the shared assets", bundle(builtin + "," + shared, R"({"m_FileID": 2, "m_PathID": 7})", "",
                                             R"({"class": "Mesh", "pathID": 7, "mesh": {"primitive": "cube"}})"), nullptr},
      {"no externals", bundle("", R"({"m_FileID": 1, "m_PathID": 10209})", plane, ""),
       "mainData: objects[2] (MeshFilter, path id 3): m_Mesh: the reference (file id 1, path id 10209) names no "
       "external: the file has 0"},
      {"a negative file id", bundle(builtin, R"({"m_FileID": -1, "m_PathID": 10209})", plane, ""),
       "m_Mesh: the reference (file id -1, path id 10209) names no external: the file has 1"},
      {"the plane left out of the built-in resources", bundle(builtin, R"({"m_FileID": 1, "m_PathID": 10209})", "", ""),
       "m_Mesh: the reference (file id 1, path id 10209) names nothing that \"library/korvo default resources\" holds"},
      {"a path id the shared assets lack", bundle(builtin + "," + shared, R"({"m_FileID": 2, "m_PathID": 8})", "",
                                                  R"({"class": "Mesh", "pathID": 7, "mesh": {"primitive": "cube"}})"),
       "m_Mesh: the reference (file id 2, path id 8) names nothing that \"sharedassets0.assets\" holds"},
  };
  // Every case reuses the same description path and bundle folder, each overwritten by the next
  // run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string description = TestTemporaryPath("references.json");
    WriteText(description, c.description);
    const std::string folder = TestTemporaryPath("references-bundle");
    // --bundle writes a folder of level and resource files, and every reference in them is checked
    // before success.
    const ToolRun run = RunTool(std::string(KORVO_BUNDLE_TOOL) + " --bundle " + description + " " + folder);
    if (!c.expected) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      continue;
    }
    // Failures must exit with 1 and give the level name, the object's index, class and path id,
    // the field, and why the reference does not resolve.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
}
