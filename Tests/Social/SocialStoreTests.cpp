/*
 * Tests the JSON file store behind the social kit, each test in its own mkdtemp folder with the
 * store one level deeper, so the store has to create its folder. Errors go to a callback gathered
 * in m_Errors. The tests cover exact 64-bit scores read back by a second store, the cap on scores
 * per board, progress that only rises, writes through a temporary file, damaged files moved aside
 * under numbered names, and a folder that cannot be created.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Social/SocialStore.h"

namespace {

using social::SocialStore;
using social::StoredScore;

// A missing file gives an empty string, since nothing can be read from the failed stream.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary and truncating, so the file holds exactly the given bytes.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// True for any existing entry, file or folder alike.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class SocialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvo-social-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    m_Path = m_Folder + "/store/Social.json";
  }
  void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }

  // Several stores made in one test share the path and the error list, acting as one program run
  // after another.
  SocialStore Make() {
    return SocialStore(m_Path, [this](const std::string& e) { m_Errors.push_back(e); });
  }

  std::string m_Folder;
  std::string m_Path;
  std::vector<std::string> m_Errors;
};

TEST_F(SocialStoreTest, ScoresAreKeptBestFirstAndReadBackExactlyAfterARestart) {
  {
    SocialStore store = Make();
    store.Load();
    // Above 2^32 and above 2^53: a double would round the second.
    for (int64_t value : {int64_t(5000), int64_t(4294967296LL + 7), int64_t(9007199254740993LL), int64_t(5000)})
      ASSERT_TRUE(store.AddScore("board", StoredScore{value, "G:1", "Me", "today"}));
  }
  // The first store has gone out of scope at the brace above; both 5000 scores are kept, giving
  // four, with the largest first.
  SocialStore again = Make();
  again.Load();
  const std::vector<StoredScore> scores = again.GetScores("board");
  ASSERT_EQ(scores.size(), 4u);
  EXPECT_EQ(scores[0].value, 9007199254740993LL);
  EXPECT_EQ(scores[1].value, 4294967296LL + 7);
  EXPECT_EQ(scores[2].value, 5000);
  EXPECT_EQ(scores[0].alias, "Me");
  EXPECT_TRUE(again.GetScores("other").empty());
  EXPECT_TRUE(m_Errors.empty());
}

TEST_F(SocialStoreTest, ABoardKeepsOnlyItsBestScores) {
  SocialStore store = Make();
  store.Load();
  // Values 0 to kMaxScoresPerBoard + 4 arrive rising; the five lowest, 0 to 4, are dropped,
  // leaving kMaxScoresPerBoard + 4 down to 5.
  for (int i = 0; i < int(SocialStore::kMaxScoresPerBoard) + 5; ++i)
    store.AddScore("board", StoredScore{i, "G:1", "Me", ""});
  const std::vector<StoredScore> scores = store.GetScores("board");
  ASSERT_EQ(scores.size(), SocialStore::kMaxScoresPerBoard);
  EXPECT_EQ(scores.front().value, int64_t(SocialStore::kMaxScoresPerBoard) + 4);
  EXPECT_EQ(scores.back().value, 5);
}

TEST_F(SocialStoreTest, AchievementProgressOnlyRisesAndResets) {
  SocialStore store = Make();
  store.Load();
  store.SetAchievement("a", 70);
  // 50 after 70 keeps 70; the reset below must also reach the file, as the fresh store reads no
  // achievements.
  store.SetAchievement("a", 50);
  store.SetAchievement("b", 100);
  auto list = store.GetAchievements();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], std::make_pair(std::string("a"), 70.0));
  EXPECT_EQ(list[1], std::make_pair(std::string("b"), 100.0));
  store.ResetAchievements();
  EXPECT_TRUE(store.GetAchievements().empty());
  SocialStore again = Make();
  again.Load();
  EXPECT_TRUE(again.GetAchievements().empty());
}

TEST_F(SocialStoreTest, AWriteGoesThroughATemporaryFileThatDoesNotStay) {
  SocialStore store = Make();
  store.Load();
  ASSERT_TRUE(store.AddScore("board", StoredScore{1, "", "", ""}));
  EXPECT_TRUE(Exists(m_Path));
  EXPECT_FALSE(Exists(m_Path + ".tmp"));
  // The file on disk is the whole store at every moment: an interrupted
  // write leaves the previous file, which still reads.
  const std::string before = ReadFile(m_Path);
  // A leftover half-written temporary file is ignored: the reader still finds the one score, the
  // main file is unchanged and no error is raised.
  WriteFile(m_Path + ".tmp", "{\"half");
  SocialStore reader = Make();
  reader.Load();
  EXPECT_EQ(reader.GetScores("board").size(), 1u);
  EXPECT_EQ(ReadFile(m_Path), before);
  EXPECT_TRUE(m_Errors.empty());
}

TEST_F(SocialStoreTest, ADamagedStoreIsKeptAsideWithAClearErrorAndNothingIsOverwritten) {
  const struct {
    const char* bytes;
    const char* why;
  } cases[] = {
      {"{\"version\": 1, \"scores\": {\"board\": [{\"value\": 12", "not valid JSON"},
      {"[1, 2, 3]", "the top level is not an object"},
      {"{\"version\": 1, \"profile\": {}, \"scores\": {\"board\": [{\"alias\": \"x\"}]}, \"achievements\": {}, "
       "\"outbox\": []}",
       "a score of 'board' has no value"},
  };
  // For each case the folder is emptied, the load must raise exactly one error naming the reason
  // and the .damaged path, and a later score writes a new main file without touching the kept
  // bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::system(("rm -rf '" + m_Folder + "/store'; mkdir -p '" + m_Folder + "/store'").c_str());
    m_Errors.clear();
    WriteFile(m_Path, c.bytes);
    SocialStore store = Make();
    store.Load();
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("is damaged (" + std::string(c.why) + ")"), std::string::npos) << m_Errors[0];
    EXPECT_NE(m_Errors[0].find(m_Path + ".damaged"), std::string::npos) << m_Errors[0];
    // The damaged bytes survive, and the new store writes beside them.
    EXPECT_EQ(ReadFile(m_Path + ".damaged"), c.bytes);
    ASSERT_TRUE(store.AddScore("board", StoredScore{3, "", "", ""}));
    EXPECT_EQ(ReadFile(m_Path + ".damaged"), c.bytes);
    SocialStore again = Make();
    again.Load();
    EXPECT_EQ(again.GetScores("board").size(), 1u);
  }
  // A second damaged file does not replace the first one kept aside.
  WriteFile(m_Path, "not json");
  // With .damaged already taken, the new damaged file goes to .damaged.2 and the first stays as it
  // was.
  WriteFile(m_Path + ".damaged", "first");
  m_Errors.clear();
  SocialStore store = Make();
  store.Load();
  EXPECT_EQ(ReadFile(m_Path + ".damaged"), "first");
  EXPECT_EQ(ReadFile(m_Path + ".damaged.2"), "not json");
}

TEST_F(SocialStoreTest, AStoreThatCannotBeWrittenSaysSoAndReportsFailure) {
  // The store's folder is a file: nothing can be created beneath it.
  WriteFile(m_Folder + "/store", "a file");
  SocialStore store = Make();
  store.Load();
  // AddScore returns false and reports an error containing "cannot be", and the file in the
  // folder's place is left as it was.
  EXPECT_FALSE(store.AddScore("board", StoredScore{1, "", "", ""}));
  ASSERT_FALSE(m_Errors.empty());
  EXPECT_NE(m_Errors[0].find("cannot be"), std::string::npos) << m_Errors[0];
  EXPECT_EQ(ReadFile(m_Folder + "/store"), "a file");
}

}  // namespace
