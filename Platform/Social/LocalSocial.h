#pragma once
// The stand-in for the game service and the social network, kept on this
// machine: a local player (alias and identifier from the store's profile,
// authenticated when asked), leaderboards and achievements in the store,
// the catalogue's titles, and a Facebook session that starts logged out,
// logs in when asked and puts posts and copies of posted images into an
// outbox. The views (leaderboards, achievements, the post dialog) only log
// what they would show. Answers go out through the answer function as
// (object, method, argument): "GameCenterManager" or "FacebookManager", the
// manager's method, and a text or a JSON list. No access token and no post
// text is ever logged.
#include <functional>
#include <mutex>
#include <string>

#include "Platform/Social/Social.h"
#include "Platform/Social/SocialCatalogue.h"
#include "Platform/Social/SocialStore.h"

namespace social {

class LocalSocial : public Social {
 public:
  struct Services {
    // The user's data folder (asked at first use: it follows the product).
    std::function<std::string()> dataFolder;
    // The bundle's catalogue file.
    std::string cataloguePath;
    // Queues an answer to scripts. Any thread.
    std::function<void(const std::string& object, const std::string& method, const std::string& argument)> answer;
    // What a view shows, and the kit's problems.
    std::function<void(const std::string& line)> log;
    std::function<void(const std::string& error)> error;
  };

  static constexpr const char* kGameCenterObject = "GameCenterManager";
  static constexpr const char* kFacebookObject = "FacebookManager";
  static constexpr const char* kStoreFile = "Social.json";
  static constexpr const char* kOutboxFolder = "SocialOutbox";
  static constexpr const char* kDefaultAlias = "Local Player";

  explicit LocalSocial(Services services);

  bool IsGameCenterAvailable() override;
  void AuthenticateLocalPlayer() override;
  bool IsPlayerAuthenticated() override;
  std::string PlayerAlias() override;
  std::string PlayerIdentifier() override;
  bool IsUnderage() override;
  void RetrieveFriends() override;
  void LoadPlayerData(const std::string& playerIds) override;
  void LoadLeaderboardCategoryTitles() override;
  void ReportScore(int64_t score, const std::string& category) override;
  void ShowLeaderboard(int timeScope, const std::string& category) override;
  void RetrieveScores(bool friendsOnly, int timeScope, int firstRank, int lastRank,
                      const std::string& category) override;
  void RetrieveScoresForPlayer(const std::string& playerId, const std::string& category) override;
  void ReportAchievement(const std::string& identifier, float percent) override;
  void GetAchievements() override;
  void ResetAchievements() override;
  void ShowAchievements() override;
  void RetrieveAchievementMetadata() override;
  void MultiplayerUnavailable(const char* operation) override;
  void FacebookInit(const std::string& applicationId) override;
  bool FacebookIsLoggedIn() override;
  std::string FacebookAccessToken() override;
  void FacebookLogin(const std::string& permissions) override;
  void FacebookLogout() override;
  void FacebookGetUserName() override;
  void FacebookPost(const Post& post) override;
  void FacebookPostImage(const std::string& path, const std::string& caption) override;
  void FacebookGetFriends() override;
  void FacebookShowPostDialog(const Post& post) override;
  void FacebookGraphRequest(const std::string& graphPath, const std::string& httpMethod) override;

  // The store (opened at first use); for tests.
  SocialStore& GetStore();

 private:
  void Open();
  void Answer(const char* object, const char* method, const std::string& argument);
  bool RequireAuthentication(const char* operation);
  std::string BoardTitle(const std::string& category) const;
  std::string ScoresJson(const std::string& category, int firstRank, int lastRank, const std::string& onlyPlayer);

  Services m_Services;
  std::recursive_mutex m_Mutex;
  std::unique_ptr<SocialStore> m_Store;
  SocialCatalogue m_Catalogue;
  std::string m_DataFolder;
  bool m_Authenticated = false;
  bool m_FacebookLoggedIn = false;
  std::string m_FacebookApplication;
  std::string m_FacebookToken;
  bool m_MultiplayerReported = false;
};

}  // namespace social
