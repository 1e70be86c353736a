#pragma once
// The game's entries at the game service, as the bundle carries them
// ("Data/SocialCatalogue.json", written by korvo-bundle from the bundle
// description's "social" part): the achievements with their titles and the
// leaderboards with theirs.
//   {"achievements": [{"identifier": "...", "title": "...", "description": "...", "points": 10}, ...],
//    "leaderboards": [{"categoryId": "...", "title": "..."}, ...]}
#include <string>
#include <vector>

namespace social {

struct AchievementEntry {
  std::string identifier;
  std::string title;
  std::string description;
  int points = 0;
};

struct LeaderboardEntry {
  std::string categoryId;
  std::string title;
};

struct SocialCatalogue {
  // At most this many entries of each kind are read; a larger file is refused.
  static constexpr size_t kMaxEntries = 1000;
  static constexpr size_t kMaxFileBytes = 1 << 20;

  std::vector<AchievementEntry> achievements;
  std::vector<LeaderboardEntry> leaderboards;

  // Reads the catalogue from JSON text; false with the reason when the text
  // is not one (the catalogue is then left empty).
  bool Parse(const std::string& text, std::string& error);
  // Reads the file; a missing file is an empty catalogue (true).
  bool Load(const std::string& path, std::string& error);

  const AchievementEntry* FindAchievement(const std::string& identifier) const;
  const LeaderboardEntry* FindLeaderboard(const std::string& categoryId) const;
};

}  // namespace social
