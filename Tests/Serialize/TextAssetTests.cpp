/*
 * Tests TextAsset: its place in the class registry below the abstract NamedObject, its empty
 * defaults, and how SetText and ReplaceText filter invalid UTF-8. A round trip through
 * WriteObjectToVector and ReadObjectFromVector checks the name, script and path name. The fixture
 * registers the test classes, creates a fresh asset for each test and destroys it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"

namespace {

class TextAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration must come before CreateInstance, or the class ID would not resolve.
    EnsureSerializeTestClassesRegistered();
    m_Asset = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
    ASSERT_NE(m_Asset, nullptr);
  }
  void TearDown() override { DestroySingleObject(m_Asset); }
  TextAsset* m_Asset = nullptr;
};

TEST_F(TextAssetTest, RegisteredAsConcreteNamedObject) {
  const RTTI* rtti = Object::GetRTTI(ClassID(TextAsset));
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->className, "TextAsset");
  EXPECT_FALSE(rtti->isAbstract);
  ASSERT_NE(rtti->base, nullptr);
  EXPECT_EQ(rtti->base->classID, ClassID(NamedObject));
  EXPECT_EQ(rtti->base->className, "NamedObject");
  EXPECT_TRUE(rtti->base->isAbstract);
  EXPECT_EQ(rtti->base->base->classID, ClassID(EditorExtension));
  // An abstract class cannot be instantiated, so CreateInstance returns null.
  EXPECT_EQ(Object::CreateInstance(ClassID(NamedObject)), nullptr);
  EXPECT_EQ(m_Asset->GetClassID(), 49);
  EXPECT_TRUE(m_Asset->IsDerivedFrom(ClassID(NamedObject)));
}

TEST_F(TextAssetTest, FreshAssetIsUnnamedAndEmpty) {
  EXPECT_STREQ(m_Asset->GetName(), "");
  EXPECT_EQ(m_Asset->GetScript(), "");
  EXPECT_EQ(m_Asset->GetPathName(), "");
  EXPECT_EQ(m_Asset->GetTextName(), "");
  m_Asset->SetName("notes");
  // The name is set from a temporary string; GetName still returns "notes" afterwards, so the
  // asset keeps its own copy.
  m_Asset->SetName(std::string("notes").c_str());
  EXPECT_STREQ(m_Asset->GetName(), "notes");
}

// A text that is not valid UTF-8 keeps only its bytes up to 126, the valid
// multi-byte characters elsewhere in it included, unless all bytes are kept.
TEST_F(TextAssetTest, SetTextKeepsValidUTF8AndStripsInvalidText) {
  struct Case {
    std::string text;
    bool keepAllBytes;
    std::string stored;
  };
  const std::string umlaut = "gr\xC3\xBC\xC3\x9F";  // grüß
  // A truncated sequence, an overlong encoding and an encoded surrogate each make the text
  // invalid, so only the ASCII part before it remains. With keepAllBytes the same invalid text is
  // stored unchanged.
  const Case cases[] = {
      {"plain ascii\n\x7F", false, "plain ascii\n\x7F"},
      {umlaut + " \xE2\x82\xAC \xF0\x9F\x98\x80", false, umlaut + " \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {umlaut + " \xFF end", false, "gr  end"},
      {umlaut + " \xFF end", true, umlaut + " \xFF end"},
      {"cut \xE2\x82", false, "cut "},
      {"overlong \xC0\xAF", false, "overlong "},
      {"surrogate \xED\xA0\x80", false, "surrogate "},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(m_Asset->SetText(c.text, c.keepAllBytes));
    EXPECT_EQ(m_Asset->GetScript(), c.stored) << c.text;
  }
  // ReplaceText filters the same way: the lone continuation byte 0x80 makes the text invalid, so
  // both two-byte characters of the umlaut go and "gr" is left.
  EXPECT_TRUE(m_Asset->ReplaceText(umlaut + "\x80"));
  EXPECT_EQ(m_Asset->GetScript(), "gr");
  // The unchecked setter stores the bytes without any UTF-8 check.
  m_Asset->SetScriptUnchecked("raw \xFF");
  EXPECT_EQ(m_Asset->GetScript(), "raw \xFF");
}

TEST_F(TextAssetTest, BothStringsSurviveWriteAndRead) {
  m_Asset->SetName("readme");
  m_Asset->SetText("first line\nsecond \xC3\xA9 line\n", false);
  m_Asset->SetPathName("Assets/Text/readme.txt");
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*m_Asset, &bytes);
  // Each string is stored as a 4-byte length, its bytes, then padding to a multiple of 4. "readme"
  // is 6 bytes, padded to 8; the script is 26 bytes (é takes two), padded to 28; the path is 22
  // bytes, padded to 24. That gives 72 in all.
  EXPECT_EQ(bytes.size(), (4 + 6 + 2) + (4 + 26 + 2) + (4 + 22 + 2));

  // The fixture does not own this copy, so the test destroys it itself.
  TextAsset* copy = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
  EXPECT_TRUE(ReadObjectFromVector(copy, bytes));
  EXPECT_STREQ(copy->GetName(), "readme");
  EXPECT_EQ(copy->GetScript(), m_Asset->GetScript());
  EXPECT_EQ(copy->GetPathName(), "Assets/Text/readme.txt");
  DestroySingleObject(copy);
}

}  // namespace
