/*
 * Checks the path-name helpers by comparing each call with the exact string it must return. The
 * covered behaviour is joining with one slash, adding and removing extensions, splitting off the
 * last component, converting separators, and deciding which relative names stay inside their
 * folder. Looped cases stream their inputs, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/PathNameUtility.h"

namespace {

TEST(AppendPathName, JoinsWithExactlyOneSlash) {
  struct Case {
    const char* a;
    const char* b;
    const char* expected;
  } cases[] = {
      {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
      {"", "b", "b"},      {"a", "", "a"},    {"", "", ""},       {"/", "x", "/x"},
  };
  // The separator is never doubled or dropped: an empty side yields the other side unchanged, and
  // a lone "/" keeps its slash ("/" + "x" gives "/x").
  for (const Case& c : cases) EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathNameComponents, ExtensionsAndLastComponents) {
  EXPECT_EQ(AppendPathNameExtension("a/b", "txt"), "a/b.txt");
  EXPECT_EQ(AppendPathNameExtension("a/b", ""), "a/b");

  // Only a dot inside the last component starts an extension, so "dir.x/file" is unchanged, while
  // ".hidden" loses everything because its leading dot counts.
  EXPECT_EQ(DeletePathNameExtension("dir.x/file"), "dir.x/file");
  EXPECT_EQ(DeletePathNameExtension("a/b.c.d"), "a/b.c");
  EXPECT_EQ(DeletePathNameExtension(".hidden"), "");
  EXPECT_EQ(DeletePathNameExtension("plain"), "plain");

  EXPECT_EQ(GetLastPathNameComponent("a/b/c.txt"), "c.txt");
  EXPECT_EQ(GetLastPathNameComponent("file"), "file");
  // A trailing slash leaves an empty last component.
  EXPECT_EQ(GetLastPathNameComponent("dir/"), "");

  EXPECT_EQ(DeleteLastPathNameComponent("a/b/c"), "a/b");
  EXPECT_EQ(DeleteLastPathNameComponent("file"), "");
  // The leading slash of "/file" is not kept as a remaining root.
  EXPECT_EQ(DeleteLastPathNameComponent("/file"), "");

  std::string windows = "a\\b\\c/d";
  ConvertSeparatorsToForwardSlash(windows);
  EXPECT_EQ(windows, "a/b/c/d");
  EXPECT_EQ(ConvertSeparatorsToPlatform("a/b"), "a/b");
}

TEST(IsPlainRelativePath, RefusesNamesThatCouldLeaveTheirFolder) {
  // A dot sequence counts as a parent step only when a whole component is exactly "..", so
  // "..hidden", "a../b", "a/.../b" and "./x" all pass.
  const char* plain[] = {"file", "a/b.txt", "..hidden", "a../b", "a/.../b", "./x", "dir/"};
  for (const char* name : plain) EXPECT_TRUE(IsPlainRelativePath(name)) << name;

  // The length constructor keeps the embedded '\0' inside the string, so the check must see past
  // where a C string would end.
  const std::string refused[] = {"", "/etc/passwd", "..", "../x", "a/../b", "a/..", "a\\b", "..\\x",
                                 std::string("a\0b", 3)};
  for (const std::string& name : refused) EXPECT_FALSE(IsPlainRelativePath(name)) << name;
}

}  // namespace
