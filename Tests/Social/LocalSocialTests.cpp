/*
 * Exercises the local social kit through its Services callbacks. Each test points the kit at a
 * fresh temporary folder holding a catalogue of two achievements and two leaderboards, records
 * every answer the kit sends as an object, method and argument triple, and gathers log and error
 * lines into one string. The tests check that scores need the local player, score ranking and
 * reading back after a restart, achievement progress against the catalogue, that the login token
 * and post text reach neither the stored file nor the log, calls from several threads, and the C
 * entry points forwarding to whichever kit is installed.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Social/LocalSocial.h"
#include "Platform/Social/SocialEntryPoints.h"

namespace {

using nlohmann::json;
using social::LocalSocial;

// One answer from the kit: the receiving object's name, the method name and a string argument,
// which is often JSON.
struct Answer {
  std::string object, method, argument;
};

// "a.two" has no description or points, so the metadata must cope with missing fields; the board
// titles are what the leaderboard view and the title list report.
const char* const kCatalogue = R"({"achievements": [
  {"identifier": "a.one", "title": "First", "description": "d", "points": 5},
  {"identifier": "a.two", "title": "Second"}],
 "leaderboards": [{"categoryId": "board.main", "title": "Main Board"}, {"categoryId": "board.other", "title": "Other"}]})";

class LocalSocialTest : public ::testing::Test {
 protected:
  // mkdtemp gives each test its own folder, so no two tests share a store, and the catalogue is on
  // disk before any kit is built.
  void SetUp() override {
    char pattern[] = "/tmp/korvo-localsocial-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    std::ofstream(m_Folder + "/catalogue.json") << kCatalogue;
  }
  void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }

  // The callbacks come in order: data folder, catalogue path, answer sink, log sink, error sink.
  // The data folder does not exist yet, so the kit has to create it; errors land in the same log
  // with an "ERROR" prefix, so one search of m_Log covers both.
  LocalSocial::Services Services() {
    return LocalSocial::Services{
        [this] { return m_Folder + "/data"; }, m_Folder + "/catalogue.json",
        [this](const std::string& o, const std::string& m, const std::string& a) {
          // The lock matters for the four-thread test, which sends answers from several threads at
          // once.
          std::lock_guard<std::mutex> lock(m_Mutex);
          m_Answers.push_back(Answer{o, m, a});
        },
        [this](const std::string& line) { m_Log += line + "\n"; },
        [this](const std::string& error) { m_Log += "ERROR " + error + "\n"; }};
  }

  // Needs at least one answer already sent; back() on an empty vector is undefined.
  const Answer& Last() { return m_Answers.back(); }

  std::string m_Folder;
  std::mutex m_Mutex;
  std::vector<Answer> m_Answers;
  std::string m_Log;
};

TEST_F(LocalSocialTest, ScoresNeedTheLocalPlayerAndComeBackBestFirstWithTheirRanks) {
  LocalSocial kit(Services());
  // Before authentication a score is refused with requestFailed.
  kit.ReportScore(10, "board.main");
  EXPECT_EQ(Last().method, "requestFailed");
  EXPECT_FALSE(kit.IsPlayerAuthenticated());
  kit.AuthenticateLocalPlayer();
  EXPECT_EQ(Last().object, "GameCenterManager");
  EXPECT_EQ(Last().method, "playerAuthenticated");
  EXPECT_EQ(Last().argument, LocalSocial::kDefaultAlias);
  EXPECT_TRUE(kit.IsPlayerAuthenticated());
  const std::string id = kit.PlayerIdentifier();
  EXPECT_EQ(id.rfind("G:", 0), 0u);
  EXPECT_EQ(kit.PlayerIdentifier(), id) << "the identifier is the profile's";
  // 5000000000 is above 2^32, and the scores arrive out of order, so they must be kept as 64-bit
  // values and sorted by the kit.
  for (int64_t s : {int64_t(300), int64_t(5000000000LL), int64_t(20)}) kit.ReportScore(s, "board.main");
  EXPECT_EQ(Last().method, "scoreReported");
  EXPECT_EQ(Last().argument, "board.main");
  // Ranked best first, the scores are 5000000000, 300 and 20; the answer starts at rank 2 and
  // holds two entries, so 300 and 20 come back.
  kit.RetrieveScores(false, 2, 2, 3, "board.main");
  ASSERT_EQ(Last().method, "scoresLoaded");
  const json scores = json::parse(Last().argument);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0]["value"].get<int64_t>(), 300);
  EXPECT_EQ(scores[0]["rank"].get<int>(), 2);
  EXPECT_EQ(scores[1]["value"].get<int64_t>(), 20);
  EXPECT_EQ(scores[0]["playerId"], id);
  // The view logs the category's scores best first, under its title.
  kit.ShowLeaderboard(2, "board.main");
  EXPECT_NE(m_Log.find("leaderboard \"Main Board\" (time scope 2)\n  1. Local Player 5000000000\n  2. Local Player 300\n"
                       "  3. Local Player 20\n"),
            std::string::npos)
      << m_Log;
  // A restart reads the store back.
  LocalSocial again(Services());
  // The second kit reads the same store file and keeps the same player identifier; here the empty
  // category yields all three scores.
  again.AuthenticateLocalPlayer();
  EXPECT_EQ(again.PlayerIdentifier(), id);
  again.RetrieveScoresForPlayer(id, "");
  EXPECT_EQ(json::parse(Last().argument).size(), 3u);
}

TEST_F(LocalSocialTest, AchievementsFollowTheCatalogue) {
  LocalSocial kit(Services());
  kit.AuthenticateLocalPlayer();
  kit.RetrieveAchievementMetadata();
  ASSERT_EQ(Last().method, "achievementMetadataLoaded");
  const json metadata = json::parse(Last().argument);
  ASSERT_EQ(metadata.size(), 2u);
  EXPECT_EQ(metadata[0]["identifier"], "a.one");
  EXPECT_EQ(metadata[0]["title"], "First");
  EXPECT_EQ(metadata[0]["maximumPoints"], 5);
  // 250 is capped at 100, the later 40 does not lower it, and an identifier missing from the
  // catalogue is refused.
  kit.ReportAchievement("a.one", 250.0f);
  EXPECT_EQ(Last().method, "achievementReported");
  kit.ReportAchievement("a.one", 40.0f);
  kit.ReportAchievement("not.listed", 50.0f);
  EXPECT_EQ(Last().method, "requestFailed");
  kit.GetAchievements();
  const json list = json::parse(Last().argument);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["percentComplete"].get<double>(), 100.0) << "capped, and never lowered";
  EXPECT_TRUE(list[0]["completed"].get<bool>());
  kit.ShowAchievements();
  // Every catalogue achievement is listed, including one never reported, at 0%.
  EXPECT_NE(m_Log.find("  First: 100%\n  Second: 0%\n"), std::string::npos) << m_Log;
  kit.ResetAchievements();
  kit.GetAchievements();
  EXPECT_EQ(Last().argument, "[]");
  kit.LoadLeaderboardCategoryTitles();
  EXPECT_EQ(json::parse(Last().argument)[1]["title"], "Other");
}

TEST_F(LocalSocialTest, TheSocialSessionStartsLoggedOutAndNeverLogsItsTokenOrPosts) {
  LocalSocial kit(Services());
  // Posting fails while logged out, and login fails until the init call gives an application
  // identifier.
  kit.FacebookPost(social::Post{"secret words", "", "", "", ""});
  EXPECT_EQ(Last().method, "postFailed");
  kit.FacebookLogin("");
  EXPECT_EQ(Last().method, "loginFailed") << "no application identifier yet";
  kit.FacebookInit("123456");
  EXPECT_FALSE(kit.FacebookIsLoggedIn());
  EXPECT_EQ(kit.FacebookAccessToken(), "");
  kit.FacebookLogin("");
  EXPECT_EQ(Last().object, "FacebookManager");
  EXPECT_EQ(Last().method, "loginSucceeded");
  const std::string token = kit.FacebookAccessToken();
  // The 40-character token is searched for below in both the stored file and the log.
  EXPECT_EQ(token.size(), 40u);
  kit.FacebookPost(social::Post{"secret words", "http://korvo.invalid", "Korvo", "", "caption text"});
  EXPECT_EQ(Last().method, "postSucceeded");
  // An image post copies the file into the outbox under the outbox's own name.
  std::ofstream(m_Folder + "/shot.png") << "PNGDATA";
  kit.FacebookPostImage(m_Folder + "/shot.png", "caption text");
  EXPECT_EQ(Last().method, "postSucceeded");
  // Three posting calls after login leave two outbox entries, the second of them the copied image.
  kit.FacebookShowPostDialog(social::Post{"secret words", "", "", "", ""});
  EXPECT_EQ(kit.GetStore().GetOutboxSize(), 2u);
  std::ifstream store(m_Folder + "/data/Social.json");
  std::stringstream bytes;
  bytes << store.rdbuf();
  const json stored = json::parse(bytes.str());
  const std::string copy = stored["outbox"][1]["file"];
  EXPECT_EQ(copy.rfind(m_Folder + "/data/SocialOutbox/image-", 0), 0u) << copy;
  std::ifstream copied(copy);
  std::string content;
  copied >> content;
  EXPECT_EQ(content, "PNGDATA");
  // Only the outbox copy holds the post; the token, "secret" and "caption" must not appear in the
  // store or the log.
  EXPECT_EQ(bytes.str().find(token), std::string::npos) << "the token is not stored";
  EXPECT_EQ(m_Log.find(token), std::string::npos);
  EXPECT_EQ(m_Log.find("secret"), std::string::npos);
  EXPECT_EQ(m_Log.find("caption"), std::string::npos);
  kit.FacebookLogout();
  EXPECT_FALSE(kit.FacebookIsLoggedIn());
  EXPECT_EQ(kit.FacebookAccessToken(), "");
}

// 4 threads report 25 distinct scores each; all 100 must be stored, so no report may be lost to a
// race.
TEST_F(LocalSocialTest, CallsFromManyThreadsAreSerialised) {
  LocalSocial kit(Services());
  kit.AuthenticateLocalPlayer();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&kit, t] {
      for (int i = 0; i < 25; ++i) kit.ReportScore(t * 100 + i, "board.main");
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(kit.GetStore().GetScores("board.main").size(), 100u);
}

TEST(SocialEntryPointsTest, TheEntriesForwardToTheInstalledKitAndReadNullAsEmpty) {
  std::vector<Answer> answers;
  // Empty data folder and catalogue path and null log sinks: the kit must still answer through the
  // one sink it has.
  LocalSocial kit(LocalSocial::Services{
      [] { return std::string(); }, std::string(),
      [&answers](const std::string& o, const std::string& m, const std::string& a) { answers.push_back(Answer{o, m, a}); },
      nullptr, nullptr});
  social::InstallSocial(&kit);
  EXPECT_TRUE(_gameCenterIsGameCenterAvailable());
  _gameCenterAuthenticateLocalPlayer();
  // The alias comes back as a heap string that the caller releases with std::free.
  char* alias = _gameCenterPlayerAlias();
  EXPECT_STREQ(alias, LocalSocial::kDefaultAlias);
  std::free(alias);
  // A null identifier is taken without a crash; the failure reported is storage, since there is no
  // data folder.
  _gameCenterReportAchievement(nullptr, 10.0f);
  ASSERT_FALSE(answers.empty());
  // Without a data folder nothing can be stored, and the answer says so.
  EXPECT_EQ(answers.back().method, "requestFailed");
  EXPECT_NE(answers.back().argument.find("could not be stored"), std::string::npos) << answers.back().argument;
  EXPECT_FALSE(_gameCenterMultiplayerIsVOIPAllowed());
  EXPECT_EQ(answers.back().method, "requestFailed");
  // With no kit installed the entry points fall back to a kit that reports itself unavailable.
  social::InstallSocial(nullptr);
  EXPECT_FALSE(_gameCenterIsGameCenterAvailable()) << "the null kit again";
}

}  // namespace
