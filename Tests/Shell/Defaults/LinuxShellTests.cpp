// The Linux shell's folders, languages and the deterministic shell's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Platform/Shell/DeterministicShell.h"
#include "Platform/Shell/LinuxShell.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Sets environment variables for a test's life and restores them after.
class Environment {
 public:
  // Restores each changed variable to the value it had before its first Set, or unsets it if it
  // did not exist then.
  ~Environment() {
    for (const auto& saved : m_Saved) {
      if (saved.second.first)
        ::setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
      else
        ::unsetenv(saved.first.c_str());
    }
  }
  void Set(const char* name, const char* value) {
    // Only the first Set of a name records the old value, so later Sets in the same test cannot
    // replace what the destructor restores.
    if (!m_Saved.count(name)) {
      const char* old = std::getenv(name);
      m_Saved[name] = {old != nullptr, old ? old : ""};
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }

 private:
  // Variable name mapped to whether it existed and its old value.
  std::map<std::string, std::pair<bool, std::string>> m_Saved;
};

TEST(LinuxShell, FoldersFollowTheXdgVariables) {
  Environment env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_DATA_HOME", "/data");
  // With XDG_CACHE_HOME unset, caches fall back to $HOME/.cache while data and documents follow
  // XDG_DATA_HOME.
  env.Set("XDG_CACHE_HOME", nullptr);
  shell::LinuxShell shell("Space Game", "/opt/game");
  EXPECT_EQ(shell.GetDataFolder(), "/data/korvo/Space Game");
  EXPECT_EQ(shell.GetDocumentsFolder(), "/data/korvo/Space Game/Documents");
  EXPECT_EQ(shell.GetCachesFolder(), "/home/player/.cache/korvo/Space Game");
  EXPECT_EQ(shell.GetBundlePath(), "/opt/game");

  // A relative XDG_DATA_HOME is ignored in favour of $HOME/.local/share; DataFolderFor reads the
  // environment at call time.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(shell::LinuxShell::DataFolderFor("G"), "/home/player/.local/share/korvo/G");
  // A product name never leads out of the korvo folder.
  for (const char* name : {"", ".", "..", "../../etc", "a/b"})
    EXPECT_EQ(shell::LinuxShell::DataFolderFor(name), "/home/player/.local/share/korvo/Player") << name;
}

// The product name given later (the player's settings) moves the folders
// and the preferences; values not yet saved go to the old file first.
TEST(LinuxShell, AProductNameGivenLaterMovesTheFoldersAndThePreferences) {
  Environment env;
  const std::string data = TestTemporaryPath("product-data");
  env.Set("XDG_DATA_HOME", data.c_str());
  env.Set("XDG_CACHE_HOME", "/cache");
  // Starts under "Player" with an empty bundle path; "before" is set but not saved before the name
  // changes.
  shell::LinuxShell shell("Player", "");
  shell.GetUserDefaults().Set("before", shell::DefaultsValue::Integer(1));
  shell.SetProductName("Space Game");
  EXPECT_EQ(shell.GetDocumentsFolder(), data + "/korvo/Space Game/Documents");
  EXPECT_EQ(shell.GetCachesFolder(), "/cache/korvo/Space Game");
  // After the move the store is Space Game's, which never held "before".
  EXPECT_EQ(shell.GetUserDefaults().Find("before"), nullptr);
  ASSERT_TRUE(shell.GetUserDefaults().Set("score", shell::DefaultsValue::Integer(7)));
  ASSERT_TRUE(shell.GetUserDefaults().Synchronize());
  // A name that would leave its folder is "Player": the old store again.
  shell.SetProductName("../escape");
  EXPECT_EQ(shell.GetDocumentsFolder(), data + "/korvo/Player/Documents");
  // "before" is found in Player's store, so changing the name saved it there; "score" exists only
  // in Space Game's file.
  ASSERT_NE(shell.GetUserDefaults().Find("before"), nullptr);
  EXPECT_EQ(shell.GetUserDefaults().Find("score"), nullptr);
  shell.SetProductName("Space Game");
  ASSERT_NE(shell.GetUserDefaults().Find("score"), nullptr);
  // Switching back reads the saved 7 from Space Game's file.
  EXPECT_EQ(shell.GetUserDefaults().Find("score")->integer, 7);
}

TEST(LinuxShell, LanguagesFromTheLocaleVariables) {
  Environment env;
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  // LANGUAGE's list comes first with region parts dropped and repeats removed ("pt_BR" and "pt"
  // give one "pt"), then LANG's language "de" is appended.
  env.Set("LANGUAGE", "pt_BR:fr:pt");
  env.Set("LANG", "de_DE.UTF-8");
  shell::LinuxShell shell("G", "");
  EXPECT_EQ(shell.GetPreferredLanguages(), std::vector<std::string>({"pt", "fr", "de"}));
  env.Set("LANGUAGE", nullptr);
  env.Set("LANG", "C.UTF-8");
  // The same shell answers differently after each change, so the languages are read at each call;
  // the C locale gives "en" and no variables give an empty list.
  EXPECT_EQ(shell.GetPreferredLanguages(), std::vector<std::string>({"en"}));
  env.Set("LANG", nullptr);
  EXPECT_TRUE(shell.GetPreferredLanguages().empty());
}

TEST(LinuxShell, ClockMovesForward) {
  shell::LinuxShell shell("G", "");
  const uint64_t first = shell.GetAbsoluteTime();
  EXPECT_GE(shell.GetAbsoluteTime(), first);
  // Every bit is set first so that any flag left uncleared shows; only kReachable may remain.
  uint32_t flags = 0xFFFFFFFF;
  EXPECT_TRUE(shell.GetReachabilityFlags(flags));
  EXPECT_EQ(flags & ~uint32_t(shell::kReachable), 0u);
  EXPECT_FALSE(shell.GetMachineName().empty());
  EXPECT_FALSE(shell.GetDeviceModel().empty());
}

TEST(DeterministicShell, ClockAdvancesInTicksOfItsTimebase) {
  shell::DeterministicShell shell;
  shell.SetTimebase(shell::Timebase{125, 3});
  shell.AdvanceSeconds(1.0);
  // The counts match 10^9 × 3 / 125 = 24,000,000 per second, and 0.001 s adds 10^6 × 3 / 125 =
  // 24,000.
  EXPECT_EQ(shell.GetAbsoluteTime(), 24000000u);
  shell.AdvanceSeconds(0.001);
  EXPECT_EQ(shell.GetAbsoluteTime(), 24024000u);
}

}  // namespace
