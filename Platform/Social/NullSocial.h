/*
 * Every override answers false or an empty string and does nothing else but add one to a single
 * atomic counter, so a test can check how many calls reached the kit. The counter is the only
 * state, so calls from any thread touch nothing else.
 */
#pragma once
// The social kit of a player without one: no service is available, nothing
// is answered or stored; it counts what it was asked.
#include <atomic>

#include "Platform/Social/Social.h"

namespace social {

class NullSocial : public Social {
 public:
  // Calls of all kinds are counted together: after IsGameCenterAvailable and then PlayerAlias this
  // returns 2.
  int GetCallCount() const { return m_Calls.load(); }

  bool IsGameCenterAvailable() override { return Count(false); }
  void AuthenticateLocalPlayer() override { Count(); }
  bool IsPlayerAuthenticated() override { return Count(false); }
  std::string PlayerAlias() override { return Count(std::string()); }
  std::string PlayerIdentifier() override { return Count(std::string()); }
  bool IsUnderage() override { return Count(false); }
  void RetrieveFriends() override { Count(); }
  void LoadPlayerData(const std::string&) override { Count(); }
  void LoadLeaderboardCategoryTitles() override { Count(); }
  void ReportScore(int64_t, const std::string&) override { Count(); }
  void ShowLeaderboard(int, const std::string&) override { Count(); }
  void RetrieveScores(bool, int, int, int, const std::string&) override { Count(); }
  void RetrieveScoresForPlayer(const std::string&, const std::string&) override { Count(); }
  void ReportAchievement(const std::string&, float) override { Count(); }
  void GetAchievements() override { Count(); }
  void ResetAchievements() override { Count(); }
  void ShowAchievements() override { Count(); }
  void RetrieveAchievementMetadata() override { Count(); }
  void MultiplayerUnavailable(const char*) override { Count(); }
  void FacebookInit(const std::string&) override { Count(); }
  bool FacebookIsLoggedIn() override { return Count(false); }
  std::string FacebookAccessToken() override { return Count(std::string()); }
  void FacebookLogin(const std::string&) override { Count(); }
  void FacebookLogout() override { Count(); }
  void FacebookGetUserName() override { Count(); }
  void FacebookPost(const Post&) override { Count(); }
  void FacebookPostImage(const std::string&, const std::string&) override { Count(); }
  void FacebookGetFriends() override { Count(); }
  void FacebookShowPostDialog(const Post&) override { Count(); }
  void FacebookGraphRequest(const std::string&, const std::string&) override { Count(); }

 private:
  void Count() { ++m_Calls; }
  // Counts the call and hands the given answer back, so each one-line override both counts and
  // returns its fixed value; T is deduced from the argument, bool for false and std::string for
  // std::string().
  template <class T>
  T Count(T answer) {
    ++m_Calls;
    return answer;
  }

  // Atomic because Social allows calls from any thread; two plain int increments at once could
  // lose a count.
  std::atomic<int> m_Calls{0};
};

}  // namespace social
