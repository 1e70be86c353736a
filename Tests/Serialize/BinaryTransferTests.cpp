/*
 * Writes test objects into byte vectors with WriteObjectToVector, reads them back with
 * ReadObjectFromVector, and compares the bytes with hand-written layouts or ByteBuilder sequences.
 * The rules checked are little-endian words, no alignment before plain fields, and zero padding to
 * the next multiple of 4 of the stream after each string or byte array. Corrupt or short input is
 * judged through ConsoleCapture: each failure must print its message a set number of times and
 * leave the affected fields empty or zero. Other tests read wrong-length entries from a
 * SerializedFileWriter file, drive BinaryReadTransfer against resource images, and use
 * CopySerialized.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PersistentObjectHost.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"
#include "Tests/Serialize/SerializedFileTestFiles.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Tail of the corruption message. Tests count its occurrences in captured console text, so
// rewording the message changes every such count.
const char kCorrupted[] = "is corrupted! Remove it and launch korvo again!";

class BinaryTransferTest : public SerializeObjectTest {
 protected:

};

// "Ab" is written as length word 2, the two characters, then two zeros to reach offset 8. The
// empty m_Script and m_PathName are a zero length word each, giving 16 bytes.
TEST_F(BinaryTransferTest, NamedObjectWritesLengthCharactersAndPadding) {
  TextAsset* asset = Make<TextAsset>();
  asset->SetName("Ab");
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*asset, &bytes);
  const std::vector<uint8_t> expected = {2, 0, 0, 0, 'A', 'b', 0, 0,  // m_Name
                                         0, 0, 0, 0,                  // m_Script
                                         0, 0, 0, 0};                 // m_PathName
  EXPECT_EQ(bytes, expected) << HexDump(bytes);
}

// The bool and float follow the name with no alignment, which puts the float at odd offset 5.
// Padding appears only after the string and the byte array. The stream ends at 29 with no final
// padding.
TEST_F(BinaryTransferTest, UnalignedFieldsAndAlignmentAfterStringsAndByteArrays) {
  LayoutTestObject* object = Make<LayoutTestObject>();
  object->m_Flag = true;
  object->m_Value = 1.5f;
  object->m_Text = "hello";
  object->m_Bytes = {7, 8, 9};
  object->m_Last = 0xAA;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);
  const std::vector<uint8_t> expected = {
      0,    0,    0,    0,               // m_Name "" at 0
      1,                                 // m_Flag at 4
      0x00, 0x00, 0xC0, 0x3F,            // m_Value at 5, unaligned
      5,    0,    0,    0,               // m_Text length at 9, unaligned
      'h',  'e',  'l',  'l',  'o', 0, 0, // characters at 13, padded to 20
      3,    0,    0,    0,               // m_Bytes count at 20
      7,    8,    9,    0,               // bytes at 24, padded to 28
      0xAA};                             // m_Last at 28: the size is not a multiple of 4
  EXPECT_EQ(bytes, expected) << HexDump(bytes);

  LayoutTestObject* copy = Make<LayoutTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
  EXPECT_TRUE(copy->m_Flag);
  EXPECT_EQ(copy->m_Value, 1.5f);
  EXPECT_EQ(copy->m_Text, "hello");
  EXPECT_EQ(copy->m_Bytes, (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(copy->m_Last, 0xAA);
}

// Strings: the length word, the characters, zeros up to the next multiple
// of 4 of the stream; an empty string is its length word only.
TEST_F(BinaryTransferTest, TextAssetSizeIsEachStringPaddedToFour) {
  struct Case {
    const char* name;
    const char* script;
    const char* path;
    size_t size;
  };
  for (const Case& c : {Case{"", "", "", 12}, Case{"abcde", "", "", 20}, Case{"a", "xyz", "abcd", 24},
                        Case{"Ab", "line one\nline two\n", "Assets/readme.txt", 8 + 4 + 20 + 4 + 20}}) {
    TextAsset* asset = Make<TextAsset>();
    asset->SetName(c.name);
    asset->SetText(c.script, false);
    asset->SetPathName(c.path);
    std::vector<uint8_t> bytes;
    WriteObjectToVector(*asset, &bytes);
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    // The written bytes must equal what ByteBuilder's String calls produce for the same three
    // strings.
    EXPECT_EQ(bytes, ByteBuilder().String(c.name).String(c.script).String(c.path).Bytes());

    TextAsset* copy = Make<TextAsset>();
    EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
    EXPECT_STREQ(copy->GetName(), c.name);
    EXPECT_EQ(copy->GetScript(), c.script);
    EXPECT_EQ(copy->GetPathName(), c.path);
  }
}

// Multiplying by 13 and truncating to 8 bits gives a varying pattern, so a shifted or dropped byte
// changes the comparison. The total is 4 (m_ImageSlot) + 4 (blob count) + 1004 + 4 + 8 (two
// floats) + 4 (the other array's count) = 1028.
TEST_F(BinaryTransferTest, StringsAndTypelessDataLongerThanACacheBlockRoundTrip) {
  TypelessTestObject* object = Make<TypelessTestObject>();
  object->m_Blob.resize(1001);
  for (size_t i = 0; i < object->m_Blob.size(); ++i) object->m_Blob[i] = static_cast<uint8_t>(i * 13);
  object->m_Floats = {1.0f, -2.5f};
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);
  // m_ImageSlot, blob size, 1001 bytes padded to 1004, two arrays.
  EXPECT_EQ(bytes.size(), 4u + 4 + 1004 + 4 + 8 + 4);
  // Offset 1009 is the first padding byte after the 1001 blob bytes that start at 8; it must be
  // zero.
  EXPECT_EQ(bytes[4 + 4 + 1001], 0);

  TypelessTestObject* copy = Make<TypelessTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
  EXPECT_EQ(copy->m_Blob, object->m_Blob);
  EXPECT_EQ(copy->m_Floats, object->m_Floats);

  LayoutTestObject* layout = Make<LayoutTestObject>();
  layout->m_Text.assign(700, 'q');
  layout->m_Text[699] = 'z';
  // The 700-character string, with a different last character, checks that a long string's final
  // byte survives the round trip.
  WriteObjectToVector(*layout, &bytes);
  LayoutTestObject* layoutCopy = Make<LayoutTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(layoutCopy, bytes));
  EXPECT_EQ(layoutCopy->m_Text, layout->m_Text);
}

// Nearly every field type is set to a value different from its default, so a field skipped on read
// or written in the wrong order shows in the comparisons below.
TEST_F(BinaryTransferTest, MathValuesAndContainersRoundTripAndMatricesAreStoredRowByRow) {
  ShapeTestObject* object = Make<ShapeTestObject>();
  object->m_Int = -7;
  object->m_Position = Vector3f(1, 2, 3);
  object->m_Rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
  object->m_Color = ColorRGBA32(1, 2, 3, 4);
  object->m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
  for (int i = 0; i < 16; ++i) object->m_Matrix[i] = float(i);
  object->m_Ints = {5, -6, 7};
  object->m_Label = "label";
  object->m_Lookup = {{"one", 1}, {"two", 2}};
  object->m_Pair = {9, 0.25f};
  object->m_Text.SetInstanceID(-40);
  object->m_Rect = Rectf(1, 2, 3, 4);
  object->m_Tint = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
  object->m_Uv = Vector2f(5, 6);
  object->m_Plane = Vector4f(7, 8, 9, 10);
  object->m_Double = 1e100;
  object->m_Short = -300;
  object->m_UShort = 60000;
  object->m_Char = 'k';
  object->m_SignedEnum = kTestSignedB;
  object->m_UnsignedEnum = kTestUnsignedB;
  *object->m_Heap = Vector3f(-1, -2, -3);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);

  // Row by row: e01 is element (0, 1), which lies at index 4 in memory.
  const size_t matrixAt = 4 + 12 + 16 + 4 + 24;
  float e00, e01;
  std::memcpy(&e00, &bytes[matrixAt], 4);
  std::memcpy(&e01, &bytes[matrixAt + 4], 4);
  EXPECT_EQ(e00, 0.0f);
  EXPECT_EQ(e01, 4.0f);
  // The 32-bit colour is one word with r in the lowest byte.
  EXPECT_EQ(bytes[4 + 12 + 16], 1);
  EXPECT_EQ(bytes[4 + 12 + 16 + 3], 4);

  ShapeTestObject* copy = Make<ShapeTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
  EXPECT_EQ(copy->m_Int, -7);
  EXPECT_EQ(copy->m_Position, object->m_Position);
  EXPECT_EQ(copy->m_Rotation, object->m_Rotation);
  EXPECT_EQ(copy->m_Color, object->m_Color);
  EXPECT_EQ(copy->m_Bounds.m_Extent, object->m_Bounds.m_Extent);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->m_Matrix[i], float(i));
  EXPECT_EQ(copy->m_Ints, object->m_Ints);
  EXPECT_EQ(copy->m_Label, "label");
  EXPECT_EQ(copy->m_Lookup, object->m_Lookup);
  EXPECT_EQ(copy->m_Pair, object->m_Pair);
  EXPECT_EQ(copy->m_Text.GetInstanceID(), -40);
  EXPECT_EQ(copy->m_Rect.height, 4.0f);
  EXPECT_EQ(copy->m_Tint, object->m_Tint);
  EXPECT_EQ(copy->m_Uv.y, 6.0f);
  EXPECT_EQ(copy->m_Plane, object->m_Plane);
  EXPECT_EQ(copy->m_Double, 1e100);
  EXPECT_EQ(copy->m_Short, -300);
  EXPECT_EQ(copy->m_UShort, 60000);
  EXPECT_EQ(copy->m_Char, 'k');
  EXPECT_EQ(copy->m_SignedEnum, kTestSignedB);
  EXPECT_EQ(copy->m_UnsignedEnum, kTestUnsignedB);
  EXPECT_EQ(*copy->m_Heap, Vector3f(-1, -2, -3));
}

// The trailing alignment of a vector cut right after its last field moves
// the position past the data's end.
TEST_F(BinaryTransferTest, ReadingThatEndsBeyondTheVectorIsReported) {
  // The 24 bytes are 21 bytes of fields plus alignment. Cut to 21, every field still reads, but
  // the closing alignment moves the position to 24, past the end. The read then returns false and
  // prints the error, while m_Flag already holds true.
  FixedTestObject* object = Make<FixedTestObject>();
  object->m_Flag = true;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);
  ASSERT_EQ(bytes.size(), 24u);  // 21 bytes of fields, aligned
  FixedTestObject* copy = Make<FixedTestObject>();
  {
    ConsoleCapture capture;
    EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
    EXPECT_EQ(capture.Text(), "");
  }
  bytes.resize(21);
  ConsoleCapture capture;
  EXPECT_FALSE(ReadObjectFromVector(copy, bytes));
  EXPECT_TRUE(copy->m_Flag);
  EXPECT_NE(capture.Text().find("Error while reading serialized data."), std::string::npos) << capture.Text();
}

// The bytes follow LayoutTestObject's order: empty name, flag byte 2, float, empty text,
// zero-length byte array, m_Last.
TEST_F(BinaryTransferTest, AnyNonZeroByteReadsAsTrue) {
  LayoutTestObject* object = Make<LayoutTestObject>();
  const std::vector<uint8_t> bytes =
      ByteBuilder().String("").Byte(2).Float(0).String("").Int32(0).Byte(0).Bytes();
  EXPECT_TRUE(ReadObjectFromVector(object, bytes));
  EXPECT_TRUE(object->m_Flag);
}

// Options 0 keep instance ids exactly (the copy path relies on it); a null
// reference is (0, 0); an immediate reference is read unresolved.
TEST_F(BinaryTransferTest, ReferencesWithoutFileIdentifiersKeepInstanceIDs) {
  // m_Immediate points at the object itself and is written as that object's instance id. Every
  // reference is two words: instance id, then a zero path id.
  ReferenceTestObject* object = Make<ReferenceTestObject>();
  object->m_Strong.SetInstanceID(-12);
  object->m_Internal.SetInstanceID(1234);
  object->m_Immediate = object;
  object->m_List = {PPtr<Object>(-20), PPtr<Object>(0)};
  object->m_Map = {{3, PPtr<Object>(-30)}};
  object->m_Record.m_Inner.SetInstanceID(-50);
  object->m_Record.m_Count = 6;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);
  const std::vector<uint8_t> expected = ByteBuilder()
                                            .Int32(0).Int32(0)           // m_Plain: null
                                            .Int32(-12).Int32(0)         // m_Strong
                                            .Int32(1234).Int32(0)        // m_Internal
                                            .Int32(0).Int32(0)           // m_Keep
                                            .Int32(0).Int32(0)           // m_Clearable
                                            .Int32(object->GetInstanceID()).Int32(0)  // m_Immediate
                                            .Int32(2).Int32(-20).Int32(0).Int32(0).Int32(0)
                                            .Int32(1).Int32(3).Int32(-30).Int32(0)
                                            .Int32(0)                    // m_Number
                                            .Int32(-50).Int32(0).Int32(6)  // m_Record
                                            .Bytes();
  EXPECT_EQ(bytes, expected) << HexDump(bytes);

  ReferenceTestObject* copy = Make<ReferenceTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
  EXPECT_EQ(copy->m_Plain.GetInstanceID(), 0);
  EXPECT_EQ(copy->m_Strong.GetInstanceID(), -12);
  EXPECT_EQ(copy->m_Internal.GetInstanceID(), 1234);
  EXPECT_FALSE(copy->m_Immediate.IsResolved());
  // The unresolved word is the instance id sign-extended to pointer width with the low bit set.
  // Resolve turns it back into the object.
  EXPECT_EQ(copy->m_Immediate.GetRawWord(), static_cast<uintptr_t>(static_cast<intptr_t>(object->GetInstanceID())) | 1);
  EXPECT_EQ(copy->m_Immediate.GetInstanceID(), object->GetInstanceID());
  EXPECT_EQ(copy->m_Immediate.Resolve(), object);
  EXPECT_EQ(copy->m_List, object->m_List);
  EXPECT_EQ(copy->m_Map, object->m_Map);
  EXPECT_EQ(copy->m_Record.m_Inner.GetInstanceID(), -50);
  EXPECT_EQ(copy->m_Record.m_Count, 6);
}

// With file identifiers, references go through the persistent manager's
// conversions; a null reference never does and stays (0, 0).
TEST_F(BinaryTransferTest, ReferencesWithFileIdentifiersUseThePersistentManager) {
  // Static, so the local struct's methods can count into it; a local class cannot use the test's
  // automatic variables.
  static int conversions = 0;
  struct CountingHost : PersistentObjectHost {
    // Writing 40 gives (1, 20). Reading gives 20 * 2 + 10000 = 10040, which differs from 40 and so
    // proves the read went through the host.
    void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID) override {
      ++conversions;
      fileID = 1;
      pathID = instanceID / 2;
    }
    int LocalIdentifierToInstanceID(int fileID, int pathID) override {
      ++conversions;
      return fileID == 1 ? pathID * 2 + 10000 : 0;
    }
  } host;
  SetPersistentObjectHost(&host);
  conversions = 0;

  ReferenceTestObject* object = Make<ReferenceTestObject>();
  object->m_Strong.SetInstanceID(40);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes, kReadWriteFromSerializedFile);
  // One conversion for the only non-null reference, m_Strong; the other references are null and
  // skip the host.
  EXPECT_EQ(conversions, 1);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 16);
  // The first 16 bytes are m_Plain's null pair, then m_Strong's (1, 20).
  EXPECT_EQ(head, ByteBuilder().Int32(0).Int32(0).Int32(1).Int32(20).Bytes());

  ReferenceTestObject* copy = Make<ReferenceTestObject>();
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes, kReadWriteFromSerializedFile));
  EXPECT_EQ(conversions, 2);
  EXPECT_EQ(copy->m_Plain.GetInstanceID(), 0);
  EXPECT_EQ(copy->m_Strong.GetInstanceID(), 10040);

  // Without the option the path id is read and dropped.
  const std::vector<uint8_t> plain = ByteBuilder().Int32(8).Int32(99).Bytes();
  ReferenceTestObject* direct = Make<ReferenceTestObject>();
  ReadObjectFromVector(direct, plain);
  EXPECT_EQ(direct->m_Plain.GetInstanceID(), 8);
  // The host lives on this test's stack, so the pointer must be cleared before the test returns.
  SetPersistentObjectHost(nullptr);
}

// Counts read from the data are checked before anything is allocated: a
// count beyond the bytes left, or a negative one, reports the corruption
// once, leaves the container empty and zeros everything after it.
TEST_F(BinaryTransferTest, HostileCountsLeaveContainersEmptyAfterOneReport) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each count is checked against the bytes left: 0x7FFFFFFF and -1 exceed them, and 5 needs one
  // byte more than the 4 present. After the single report, the name stays empty and the script
  // that was "before" is cleared.
  const std::vector<Case> cases = {
      {"huge string", ByteBuilder().Int32(0x7FFFFFFF).Int32(5).Bytes()},
      {"negative string", ByteBuilder().Int32(-1).Int32(5).Bytes()},
      {"string one byte too long", ByteBuilder().Int32(5).Raw("abcd", 4).Bytes()},
  };
  for (const Case& c : cases) {
    ConsoleCapture capture;
    TextAsset* asset = Make<TextAsset>();
    asset->SetText("before", false);
    ReadObjectFromVector(asset, c.bytes);
    EXPECT_STREQ(asset->GetName(), "") << c.what;
    EXPECT_EQ(asset->GetScript(), "") << c.what;
    EXPECT_EQ(capture.Count(kCorrupted), 1) << c.what << capture.Text();
  }

  // The 48 zero bytes fill the six two-word references ahead of m_List. The third case gives
  // m_List a valid count of 0 and the map a count of 0x7FFFFFFF. m_Number, preset to 77, must read
  // as 0 because everything after the bad count is zeroed.
  const std::vector<Case> referenceCases = {
      {"huge vector", ByteBuilder().Raw(std::vector<uint8_t>(48, 0).data(), 48).Int32(0x40000000).Int32(1).Bytes()},
      {"negative vector", ByteBuilder().Raw(std::vector<uint8_t>(48, 0).data(), 48).Int32(-5).Int32(1).Bytes()},
      {"huge map", ByteBuilder().Raw(std::vector<uint8_t>(48, 0).data(), 48).Int32(0).Int32(0x7FFFFFFF).Int32(1)
                       .Bytes()},
  };
  for (const Case& c : referenceCases) {
    ConsoleCapture capture;
    ReferenceTestObject* object = Make<ReferenceTestObject>();
    object->m_List = {PPtr<Object>(-2)};
    object->m_Map = {{1, PPtr<Object>(-4)}};
    object->m_Number = 77;
    ReadObjectFromVector(object, c.bytes);
    EXPECT_TRUE(object->m_List.empty()) << c.what;
    EXPECT_TRUE(object->m_Map.empty()) << c.what;
    EXPECT_EQ(object->m_Number, 0) << c.what;
    EXPECT_EQ(capture.Count(kCorrupted), 1) << c.what << capture.Text();
  }

  for (int32_t size : {-8, 0x7FFFFFF0}) {
    ConsoleCapture capture;
    TypelessTestObject* object = Make<TypelessTestObject>();
    // The words are m_ImageSlot, then the blob count under test, which is either negative or far
    // beyond the bytes left.
    ReadObjectFromVector(object, ByteBuilder().Int32(-1).Int32(size).Int32(1).Bytes());
    EXPECT_TRUE(object->m_Blob.empty()) << size;
    EXPECT_EQ(capture.Count(kCorrupted), 1) << size;
  }
}

// An object cut short inside its file reads zeros past the cut after one
// corruption report, and the serialized file then reports the layout
// mismatch; so it does for bytes left over.
TEST_F(BinaryTransferTest, ObjectsShorterOrLongerThanTheirEntryReportTheLayoutMismatch) {
  // 29 bytes: name "N" 8, flag at 8, float at 9, text length word at 13, "abc" at 17 ending at 20,
  // byte count at 20, two bytes padded to 28, m_Last at 28.
  LayoutTestObject* object = Make<LayoutTestObject>();
  object->SetName("N");
  object->m_Flag = true;
  object->m_Value = 2.0f;
  object->m_Text = "abc";
  object->m_Bytes = {1, 2};
  object->m_Last = 9;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*object, &bytes);
  ASSERT_EQ(bytes.size(), 8u + 1 + 4 + 4 + 3 + 4 + 2 + 2 + 1);

  SerializedFileWriter writer;
  writer.AddObject(1, CLASS_LayoutTestObject, CLASS_LayoutTestObject, bytes);
  // Entry 2 is cut at 14, inside the text length word at 13..16. Entry 3 carries 4 extra bytes of
  // 0xCC.
  writer.AddObject(2, CLASS_LayoutTestObject, CLASS_LayoutTestObject, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14));
  std::vector<uint8_t> longer = bytes;
  longer.insert(longer.end(), 4, 0xCC);
  writer.AddObject(3, CLASS_LayoutTestObject, CLASS_LayoutTestObject, longer);
  std::vector<uint8_t> fileBytes;
  ASSERT_TRUE(writer.Write(fileBytes));
  MemoryFile file(fileBytes);
  ASSERT_TRUE(file.opened);

  struct Case {
    int pathID;
    const char* text;
    uint8_t last;
    int corruptions;
    const char* mismatch;
  };
  // Entry 2 reads 13 of its 14 bytes. m_Value is whole, but the text and m_Last read as zeros
  // after one corruption report. Entry 3 reads every field correctly and leaves 4 of 33 bytes,
  // which gives only the mismatch report.
  for (const Case& c : {Case{1, "abc", 9, 0, nullptr},
                        Case{2, "", 0, 1, "(Read 13 bytes but expected 14 bytes)"},
                        Case{3, "abc", 9, 0, "(Read 29 bytes but expected 33 bytes)"}}) {
    ConsoleCapture capture;
    Object* copy = Make<LayoutTestObject>();
    file.file.ReadObject(c.pathID, copy->GetInstanceID(), kCreateObjectDefault, false, nullptr, copy);
    LayoutTestObject* layout = static_cast<LayoutTestObject*>(copy);
    EXPECT_EQ(layout->m_Value, 2.0f) << c.pathID;
    EXPECT_EQ(layout->m_Text, c.text) << c.pathID;
    EXPECT_EQ(layout->m_Last, c.last) << c.pathID;
    EXPECT_EQ(capture.Count(kCorrupted), c.corruptions) << capture.Text();
    if (c.mismatch) {
      EXPECT_NE(capture.Text().find(std::string("Mismatched serialization in the builtin class 'LayoutTestObject'. ") +
                                    c.mismatch),
                std::string::npos)
          << capture.Text();
    } else {
      EXPECT_EQ(capture.Text(), "");
    }
  }
}

// An array after a selected image is stored as "ri_size" and "ri_offset";
// the selection serves that one array, even an empty one.
TEST_F(BinaryTransferTest, SelectedResourceImageServesExactlyOneArray) {
  // A 64-byte image holds the three floats at 16..27.
  std::vector<uint8_t> imageBytes(64);
  const float floats[3] = {1.5f, 2.5f, 3.5f};
  std::memcpy(&imageBytes[16], floats, sizeof(floats));
  const std::string path = TestTemporaryPath("arrays.resourceImage");
  ASSERT_TRUE(WriteBytesToFile(imageBytes.data(), static_cast<int>(imageBytes.size()), path));
  ResourceImage image(path, false);
  ResourceImageGroup group;
  group.resourceImages[kResourceImage] = &image;

  struct Case {
    int32_t count, offset;
    std::vector<float> floats;
    int reports;
  };
  // Case 3 at 56 needs 56 + 12 = 68 bytes, past 64. A count of -1 or 0x40000000 is also reported.
  // Count 0 reads nothing and is not an error.
  for (const Case& c : {Case{3, 16, {1.5f, 2.5f, 3.5f}, 0}, Case{0, 0, {}, 0}, Case{3, 56, {}, 1},
                        Case{-1, 0, {}, 1}, Case{0x40000000, 0, {}, 1}}) {
    const std::vector<uint8_t> stream = ByteBuilder()
                                            .Int32(kResourceImage)
                                            .Int32(0)                     // no typeless bytes
                                            .Int32(c.count).Int32(c.offset)  // ri_size, ri_offset
                                            .Int32(2).Int32(11).Int32(12)    // m_Ints from the stream
                                            .Bytes();
    std::vector<uint8_t> stored = stream;
    MemoryCacher cache(stored, stored.size());
    ConsoleCapture capture;
    TypelessTestObject* object = Make<TypelessTestObject>();
    // Preset so that an empty result proves the read cleared the array rather than leaving it
    // untouched.
    object->m_Floats = {9.0f};
    BinaryReadTransfer transfer(0);
    transfer.SetCache(cache, 0, stream.size());
    transfer.SetResourceImageGroup(group);
    object->TransferRead(transfer);
    const size_t end = transfer.EndReading();
    EXPECT_EQ(object->m_Floats, c.floats) << c.count << " " << c.offset;
    EXPECT_EQ(capture.Count(kCorrupted), c.reports) << capture.Text();
    // Only when nothing was reported must the reader end exactly at the stream's end and still
    // read m_Ints from the stream.
    if (c.reports == 0) {
      EXPECT_EQ(end, stream.size());
      EXPECT_EQ(object->m_Ints, (std::vector<int32_t>{11, 12}));
    }
  }
}

// A selected image that the file does not have still selects: the array's
// "ri_size" and "ri_offset" are read, the absence is reported and the array
// stays empty; the rest of the stream reads as stored.
TEST_F(BinaryTransferTest, ArrayInAnAbsentResourceImageIsReportedAndLeftEmpty) {
  const std::vector<uint8_t> stream = ByteBuilder()
                                          .Int32(kResourceImage)
                                          .Int32(0)                 // no typeless bytes
                                          .Int32(3).Int32(16)       // ri_size, ri_offset
                                          .Int32(2).Int32(11).Int32(12)  // m_Ints from the stream
                                          .Bytes();
  std::vector<uint8_t> stored = stream;
  MemoryCacher cache(stored, stored.size());
  ConsoleCapture capture;
  TypelessTestObject* object = Make<TypelessTestObject>();
  object->m_Floats = {9.0f};
  BinaryReadTransfer transfer(0);
  transfer.SetCache(cache, 0, stream.size());
  // An empty group: the slot names an image the transfer does not have.
  transfer.SetResourceImageGroup(ResourceImageGroup());
  object->TransferRead(transfer);
  EXPECT_EQ(transfer.EndReading(), stream.size());
  EXPECT_TRUE(object->m_Floats.empty());
  EXPECT_EQ(object->m_Ints, (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(capture.Count("Resource image for 'MemoryStream' couldn't be loaded!"), 1) << capture.Text();
  EXPECT_EQ(capture.Count(kCorrupted), 0) << capture.Text();
}

// Selecting the streaming image records where the array's bytes lie in its
// file instead of reading them.
TEST_F(BinaryTransferTest, ArrayInTheStreamingImageIsRecordedNotRead) {
  // No file is written at this path; the transfer only records a location.
  const std::string path = TestTemporaryPath("clip.streamingResourceImage");
  ResourceImage streaming(path, true);
  ResourceImageGroup group;
  group.resourceImages[kStreamingResourceImage] = &streaming;
  std::vector<uint8_t> stream = ByteBuilder()
                                    .Int32(kStreamingResourceImage)
                                    .Int32(0)
                                    .Int32(3).Int32(4096)  // ri_size, ri_offset
                                    .Int32(1).Int32(5)
                                    .Bytes();
  MemoryCacher cache(stream, stream.size());
  ConsoleCapture capture;
  TypelessTestObject* object = Make<TypelessTestObject>();
  BinaryReadTransfer transfer(0);
  transfer.SetCache(cache, 0, stream.size());
  transfer.SetResourceImageGroup(group);
  object->TransferRead(transfer);
  EXPECT_EQ(transfer.EndReading(), stream.size());
  EXPECT_TRUE(object->m_Floats.empty());
  EXPECT_EQ(object->m_Ints, (std::vector<int32_t>{5}));
  EXPECT_EQ(transfer.GetStreamedResource().path, path);
  EXPECT_EQ(transfer.GetStreamedResource().offset, 4096);
  // ri_size counts elements, so 3 floats record 12 bytes.
  EXPECT_EQ(transfer.GetStreamedResource().size, 12);
  EXPECT_EQ(capture.Text(), "");
}

// The copy's own values (hide flags 3, m_Last 8) must be replaced by the source's, including
// fields the source left at their defaults, and PostLoad must run with mode 4.
TEST_F(BinaryTransferTest, CopySerializedDuplicatesTheStateAndRunsPostLoad) {
  LayoutTestObject* source = Make<LayoutTestObject>();
  source->SetName("mesh");
  source->m_Text = "vertices";
  source->m_Bytes = {1, 2, 3, 4, 5};
  LayoutTestObject* copy = Make<LayoutTestObject>();
  copy->SetHideFlags(3);
  copy->m_Last = 8;
  CopySerialized(*source, *copy);
  EXPECT_EQ(copy->postLoadMode, 4);
  EXPECT_EQ(copy->GetHideFlags(), 0);
  EXPECT_EQ(copy->m_Last, 0);
  EXPECT_STREQ(copy->GetName(), "mesh");
  EXPECT_EQ(copy->m_Text, "vertices");
  EXPECT_EQ(copy->m_Bytes, source->m_Bytes);
}

}  // namespace
