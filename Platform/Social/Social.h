#pragma once
// The game-service and social plug-ins' native side: Game Center (local
// player, leaderboards, achievements; multiplayer is not modelled) and
// Facebook (session, posts). Scripts reach it through the platform-invoke
// entries of SocialEntryPoints.h. Operations that answer later do so by an
// answer (object, method, argument) that the installer routes to the plug-in
// message queue, so scripts receive it on the main thread as a message.
// Any thread may call; implementations serialise their own state.
#include <cstdint>
#include <string>

namespace social {

// The five texts of a post with a link (empty where a call gives none).
struct Post {
  std::string message;
  std::string link;
  std::string linkName;
  std::string imageLink;
  std::string caption;
};

class Social {
 public:
  virtual ~Social() = default;

  // Game Center.
  virtual bool IsGameCenterAvailable() = 0;
  virtual void AuthenticateLocalPlayer() = 0;
  virtual bool IsPlayerAuthenticated() = 0;
  virtual std::string PlayerAlias() = 0;
  virtual std::string PlayerIdentifier() = 0;
  virtual bool IsUnderage() = 0;
  virtual void RetrieveFriends() = 0;
  // Comma-separated player identifiers.
  virtual void LoadPlayerData(const std::string& playerIds) = 0;
  virtual void LoadLeaderboardCategoryTitles() = 0;
  virtual void ReportScore(int64_t score, const std::string& category) = 0;
  // An empty category shows every leaderboard.
  virtual void ShowLeaderboard(int timeScope, const std::string& category) = 0;
  // Ranks start at 1; an empty category reads the first leaderboard.
  virtual void RetrieveScores(bool friendsOnly, int timeScope, int firstRank, int lastRank,
                              const std::string& category) = 0;
  virtual void RetrieveScoresForPlayer(const std::string& playerId, const std::string& category) = 0;
  virtual void ReportAchievement(const std::string& identifier, float percent) = 0;
  virtual void GetAchievements() = 0;
  virtual void ResetAchievements() = 0;
  virtual void ShowAchievements() = 0;
  virtual void RetrieveAchievementMetadata() = 0;
  // Every multiplayer and voice-chat call: not modelled.
  virtual void MultiplayerUnavailable(const char* operation) = 0;

  // Facebook.
  virtual void FacebookInit(const std::string& applicationId) = 0;
  virtual bool FacebookIsLoggedIn() = 0;
  // The session's token; empty while logged out. Never logged.
  virtual std::string FacebookAccessToken() = 0;
  // Comma-separated permissions (empty for the default ones).
  virtual void FacebookLogin(const std::string& permissions) = 0;
  virtual void FacebookLogout() = 0;
  virtual void FacebookGetUserName() = 0;
  virtual void FacebookPost(const Post& post) = 0;
  // Posts a copy of the image file at path.
  virtual void FacebookPostImage(const std::string& path, const std::string& caption) = 0;
  virtual void FacebookGetFriends() = 0;
  virtual void FacebookShowPostDialog(const Post& post) = 0;
  virtual void FacebookGraphRequest(const std::string& graphPath, const std::string& httpMethod) = 0;
};

// The installed kit (never null: the null kit when none is installed).
Social& GetSocial();
// Installs the kit (not owned; it must outlive its installation); null
// restores the null kit. Main thread, at start-up, before scripts run.
void InstallSocial(Social* kit);

}  // namespace social
