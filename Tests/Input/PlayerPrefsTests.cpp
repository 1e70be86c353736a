// Player preferences: kinds under one key, and values of every kind that
// survive the end of the process, odd keys and values included.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Shell/PropertyListUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using PlayerPrefsTest = ShellFixture;

// One key holds one value of one kind. Each setter replaces any other kind, and a getter of
// another kind returns its default.
TEST_F(PlayerPrefsTest, EachKindReadsOnlyThroughItsGetter) {
  EXPECT_TRUE(PlayerPrefs::SetFloat("k", 1.5f));
  EXPECT_EQ(PlayerPrefs::GetInt("k", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 0.0f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");

  EXPECT_TRUE(PlayerPrefs::SetInt("k", 3));  // another kind replaces the float
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 3);
  EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");

  EXPECT_TRUE(PlayerPrefs::SetString("k", "text"));
  EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "text");
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));

  PlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_EQ(PlayerPrefs::GetInt("k", 4), 4);
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 4.5f), 4.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "gone"), "gone");
}

// Booleans that another writer left in the defaults read as integers.
TEST_F(PlayerPrefsTest, BooleansReadAsIntegers) {
  // Written straight into the shell's defaults, bypassing PlayerPrefs.
  m_Shell->GetUserDefaults().Set("flag", shell::DefaultsValue::Boolean(true));
  // True reads as 1 through GetInt, but GetFloat still returns its default.
  EXPECT_EQ(PlayerPrefs::GetInt("flag", 5), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("flag", 0.5f), 0.5f);
  EXPECT_TRUE(PlayerPrefs::HasKey("flag"));
}

TEST_F(PlayerPrefsTest, KeysThatAreNotTextAreRefusedWithAMessage) {
  // Each key is a byte string that is not valid UTF-8 or holds a NUL; the explicit length 3 keeps
  // the NUL that a plain literal would end at.
  for (const std::string& key : {std::string("\xff\xfe"), std::string("a\0b", 3), std::string("\xed\xa0\x80")}) {
    ConsoleCapture console;
    EXPECT_FALSE(PlayerPrefs::SetInt(key, 1));
    EXPECT_FALSE(PlayerPrefs::SetString(key, "v"));
    // Each refused setter prints the message once, so two calls give 2, and nothing is stored
    // under the key.
    EXPECT_EQ(console.Count("PlayerPrefs: a key must be UTF-8 text"), 2) << console.Text();
    EXPECT_FALSE(PlayerPrefs::HasKey(key));
    EXPECT_EQ(PlayerPrefs::GetInt(key, 6), 6);
  }
}

struct StoredString {
  std::string key;
  std::string value;
};

// Keys and values that a careless file format would break on.
std::vector<StoredString> OddStrings() {
  // The explicit length 12 keeps every byte, including the NULs and bytes that are not UTF-8,
  // which a plain char-pointer conversion would cut or mangle.
  return {
      {"", "empty key"},
      {"player name", ""},
      {"<key>&amp;\"'</key>", "<string>x</string>]]>"},
      {"tab\tnew\nline\r\x01\x1f\x7f", "control \x01\x02\x1b[31m chars"},
      {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae", "\xf0\x9f\x98\x80 \xe2\x80\xae rtl"},
      {"not utf-8", std::string("\xff\xfe\x80 bytes \xc0\xaf", 12)},
      {"nul inside", std::string("before\0after", 12)},
      {"lone surrogate", "\xed\xa0\x80"},
      {"long", std::string(100000, 'x')},
  };
}

// Writes every kind in a process of its own that then ends without any
// clean-up; this process, never having touched the file, reads it back.
TEST_F(PlayerPrefsTest, ValuesSurviveTheEndOfTheProcess) {
  const std::string path = FreshTestFolder("restart") + "/Preferences.plist";
  // The child writes through its own shell and ends with _exit, which skips destructors and atexit
  // handlers, so only what Sync wrote reaches the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    shell::DeterministicShell writer(path);
    InstallPlatformShell(&writer);
    // The && chain stops at the first failing setter, and the exit status of 1 reports it.
    bool ok = PlayerPrefs::SetInt("int max", INT_MAX) && PlayerPrefs::SetInt("int min", INT_MIN) &&
              PlayerPrefs::SetInt("zero", 0) && PlayerPrefs::SetFloat("float", -1234.5678f) &&
              PlayerPrefs::SetFloat("tiny", FLT_MIN / 4) && PlayerPrefs::SetFloat("huge", FLT_MAX);
    for (const StoredString& s : OddStrings()) ok = ok && PlayerPrefs::SetString(s.key, s.value);
    // Set and deleted before Sync, so the file must not hold the key.
    ok = ok && PlayerPrefs::SetInt("deleted", 1);
    PlayerPrefs::DeleteKey("deleted");
    ok = ok && PlayerPrefs::Sync();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Both checks need a normal exit, so a crash in the child fails here too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writing process failed";

  ConsoleCapture console;
  // Loads the file the child wrote with a new shell, as a fresh process would.
  InstallShell(path);
  EXPECT_EQ(PlayerPrefs::GetInt("int max", 0), INT_MAX);
  EXPECT_EQ(PlayerPrefs::GetInt("int min", 0), INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetInt("zero", 5), 0);
  EXPECT_EQ(PlayerPrefs::GetFloat("float", 0), -1234.5678f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny", 0), FLT_MIN / 4);
  EXPECT_EQ(PlayerPrefs::GetFloat("huge", 0), FLT_MAX);
  for (const StoredString& s : OddStrings()) {
    SCOPED_TRACE(s.key);
    EXPECT_TRUE(PlayerPrefs::HasKey(s.key));
    EXPECT_EQ(PlayerPrefs::GetString(s.key, "default"), s.value);
  }
  EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
  // Reading back the whole file prints nothing to the console.
  EXPECT_EQ(console.Text(), "");
}

// A damaged file is reported and kept aside; the preferences start empty
// and the next save writes a sound file beside the kept one.
TEST_F(PlayerPrefsTest, ATruncatedFileIsReportedAndSetAside) {
  const std::string path = FreshTestFolder("truncated") + "/Preferences.plist";
  InstallShell(path);
  PlayerPrefs::SetString("save", "level 7");
  PlayerPrefs::SetInt("score", 123456);
  ASSERT_TRUE(PlayerPrefs::Sync());
  // Cutting 9 bytes off the end leaves the file incomplete.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 9);
  std::ifstream in(path, std::ios::binary);
  // The damaged bytes are kept to compare with the set-aside copy.
  const std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  ConsoleCapture console;
  // Loading the damaged file starts with empty preferences, reports once and names the path with
  // .corrupt added.
  InstallShell(path);
  EXPECT_EQ(PlayerPrefs::GetInt("score", -1), -1);
  EXPECT_EQ(console.Count("Player preferences could not be read"), 1) << console.Text();
  EXPECT_NE(console.Text().find(path + ".corrupt"), std::string::npos);

  std::ifstream kept(path + ".corrupt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), damaged);
  // The damaged file was moved, not copied: nothing is left at the original path.
  EXPECT_FALSE(std::filesystem::exists(path));

  // The next save writes a new file at the original path. Reloading it prints no second report
  // (the count stays 1), and the .corrupt copy remains.
  PlayerPrefs::SetInt("score", 1);
  ASSERT_TRUE(PlayerPrefs::Sync());
  InstallShell(path);
  EXPECT_EQ(PlayerPrefs::GetInt("score", -1), 1);
  EXPECT_EQ(console.Count("Player preferences could not be read"), 1);
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
}

}  // namespace
