#pragma once
// The stand-in's local store: the profile, the reported scores per
// leaderboard, the achievements' progress and the outbox of posts, as one
// JSON file. Every change is written atomically (a temporary file beside
// it, flushed to disk, then renamed over it), so a crash leaves either the
// old store or the new one. A file that does not read as a store is never
// overwritten: it is moved aside (to "<file>.damaged", numbered when that
// exists) with an error, and a fresh store begins. Not thread-safe: the kit
// serialises its calls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace social {

struct StoredScore {
  int64_t value = 0;
  std::string playerId;
  std::string alias;
  std::string date;
};

class SocialStore {
 public:
  // At most this many scores per leaderboard are kept (the best ones), and
  // this many posts in the outbox (the newest); a store file larger than
  // kMaxFileBytes is not read.
  static constexpr size_t kMaxScoresPerBoard = 100;
  static constexpr size_t kMaxOutbox = 200;
  static constexpr size_t kMaxFileBytes = 4 << 20;

  using Reporter = std::function<void(const std::string& error)>;

  // path: the store file; reporter: where errors go.
  SocialStore(std::string path, Reporter reporter);

  // Reads the file (once; later calls do nothing). A missing file is an
  // empty store.
  void Load();
  const std::string& GetPath() const { return m_Path; }

  // The profile, made on first use with the given defaults.
  std::string GetAlias(const std::string& fallback);
  std::string GetPlayerId(const std::string& fallback);

  // Adds a score, keeps the board best first and bounded, and saves.
  bool AddScore(const std::string& category, const StoredScore& score);
  // The board best first (empty when unknown).
  std::vector<StoredScore> GetScores(const std::string& category) const;

  // Raises the stored progress (0 ... 100) to percent, never lowers it.
  bool SetAchievement(const std::string& identifier, double percent);
  std::vector<std::pair<std::string, double>> GetAchievements() const;
  bool ResetAchievements();

  // Appends a post record (the caller's fields) and saves.
  bool AddPost(const nlohmann::json& post);
  size_t GetOutboxSize() const;

  // Writes the store now; false (with an error) when it cannot.
  bool Save();

 private:
  void MoveAside(const std::string& why);

  std::string m_Path;
  Reporter m_Reporter;
  nlohmann::json m_Document;
  bool m_Loaded = false;
};

}  // namespace social
