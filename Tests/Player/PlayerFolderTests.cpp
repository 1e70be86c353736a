// The player's own folders: each game, by its player settings' product
// name, keeps its preferences apart from every other game's.
#include <gtest/gtest.h>

#include <string>

#include "Tests/Player/PlayerTestEnvironment.h"
#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// A game whose one script counts its runs in the preferences.
std::string CountingGame(const std::string& name, const std::string& productName) {
  return WritePlayerBundle(name, {ScriptJSON(100, "PrefsProbe") + ", " + ScriptedObjectJSON(1000, "Probe", 100)}, {100},
                           "", productName);
}

int RunsSaid(const PlayerProcessRun& run) {
  const std::string said = "PrefsProbe.runs ";
  const size_t at = run.err.rfind(said);
  return at == std::string::npos ? -1 : std::stoi(run.err.substr(at + said.size()));
}

TEST(PlayerFolders, GamesWithDifferentProductNamesKeepSeparatePreferences) {
  EnsurePlayerTestClassesRegistered();
  const std::string first = CountingGame("folders-first", "First Game");
  const std::string second = CountingGame("folders-second", "Second Game");
  // A name that would leave its folder is "Player".
  const std::string escaping = CountingGame("folders-escaping", "../First Game");
  const struct {
    const std::string& bundle;
    int runs;
  } runs[] = {{first, 1}, {second, 1}, {first, 2}, {escaping, 1}, {second, 2}};
  int index = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(index);
    const PlayerProcessRun run = RunPlayerProcess(KORVO_PLAYER, {r.bundle, "--frames", "2", "--fixed-fps", "60"},
                                                  "folders-" + std::to_string(index++));
    ASSERT_EQ(run.status, 0) << run.All();
    EXPECT_EQ(RunsSaid(run), r.runs) << run.All();
  }
  const std::string data = TestTemporaryPath("xdg-data") + "/korvo/";
  for (const char* folder : {"First Game", "Second Game", "Player"})
    EXPECT_FALSE(ReadWholeFile(data + folder + "/Preferences.plist").empty()) << folder;
}

}  // namespace
