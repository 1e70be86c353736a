/*
 * Keeps the store as one nlohmann::json document in memory; each changing method calls Load, edits
 * the document and calls Save, which rewrites the whole file. Load's checks (size, parse,
 * ShapeProblem) are what let the readers call get<> without testing types. An empty m_Path is the
 * one switch that makes the store memory-only: Load treats it as a missing file and Save returns
 * false at once. The const getters do not call Load, so before Load or a changing call they see
 * the empty document.
 */
#include "Platform/Social/SocialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace social {
namespace {

using nlohmann::json;

// Carries every key ShapeProblem demands, so a fresh store passes its own check and each top-level
// lookup finds its key.
json EmptyDocument() {
  return json{{"version", 1}, {"profile", json::object()}, {"scores", json::object()},
              {"achievements", json::object()}, {"outbox", json::array()}};
}

// Why a parsed document is not a store, or empty when it is one.
std::string ShapeProblem(const json& d) {
  if (!d.is_object()) return "the top level is not an object";
  if (!d.contains("version") || !d["version"].is_number_integer()) return "no version";
  if (!d.contains("profile") || !d["profile"].is_object()) return "no profile";
  if (!d.contains("scores") || !d["scores"].is_object()) return "no scores";
  for (const auto& board : d["scores"].items()) {
    if (!board.value().is_array()) return "the scores of '" + board.key() + "' are not a list";
    // Score values must be integers because GetScores and AddScore's sort read them with
    // get<int64_t> unchecked; 12.0 parses as a float and fails here.
    for (const json& s : board.value())
      if (!s.is_object() || !s.contains("value") || !s["value"].is_number_integer())
        return "a score of '" + board.key() + "' has no value";
  }
  if (!d.contains("achievements") || !d["achievements"].is_object()) return "no achievements";
  // Any number passes, integer or float, since progress is read back with get<double>.
  for (const auto& a : d["achievements"].items())
    if (!a.value().is_number()) return "the progress of '" + a.key() + "' is not a number";
  if (!d.contains("outbox") || !d["outbox"].is_array()) return "no outbox";
  return std::string();
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string TextOf(const json& o, const char* key) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// Creates the folders above path (0755); true when they exist afterwards.
bool MakeParentFolders(const std::string& path) {
  // Starts after index 0 so a leading '/' gives no empty folder name, and stops at the last '/',
  // so the file itself is never made a folder: "/a/b/s.json" makes "/a" and "/a/b".
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

SocialStore::SocialStore(std::string path, Reporter reporter)
    : m_Path(std::move(path)), m_Reporter(std::move(reporter)), m_Document(EmptyDocument()) {}

void SocialStore::MoveAside(const std::string& why) {
  std::string aside = m_Path + ".damaged";
  // Tries ".damaged", then ".damaged.2" and upward while the name exists; the loop stops at
  // ".damaged.999".
  for (int n = 2; Exists(aside) && n < 1000; ++n) aside = m_Path + ".damaged." + std::to_string(n);
  if (std::rename(m_Path.c_str(), aside.c_str()) == 0) {
    m_Reporter("The social store " + m_Path + " is damaged (" + why + "); it was kept as " + aside +
               " and a new store begins.");
  } else {
    // It could not be moved: keep it in place and never write over it.
    m_Reporter("The social store " + m_Path + " is damaged (" + why + ") and could not be moved aside: " +
               std::strerror(errno) + "; nothing will be stored.");
    m_Path.clear();
  }
}

void SocialStore::Load() {
  // Set before reading, so a failed or damaged load is not retried on a later call.
  if (m_Loaded) return;
  m_Loaded = true;
  m_Document = EmptyDocument();
  if (m_Path.empty() || !Exists(m_Path)) return;
  std::ifstream in(m_Path, std::ios::binary);
  if (!in) {
    m_Reporter("The social store " + m_Path + " cannot be read; nothing will be stored.");
    m_Path.clear();
    return;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when the size cannot be found, which counts as too large; the limit, 4 << 20,
  // is 4194304 bytes.
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    MoveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(&bytes[0], size);
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  const json parsed = json::parse(bytes, nullptr, false);
  if (parsed.is_discarded()) {
    MoveAside("not valid JSON");
    return;
  }
  const std::string problem = ShapeProblem(parsed);
  if (!problem.empty()) {
    MoveAside(problem);
    return;
  }
  m_Document = parsed;
}

bool SocialStore::Save() {
  if (m_Path.empty()) return false;
  if (!MakeParentFolders(m_Path)) {
    m_Reporter("The social store's folder for " + m_Path + " cannot be created: " + std::strerror(errno));
    return false;
  }
  const std::string temporary = m_Path + ".tmp";
  const std::string bytes = m_Document.dump(1, '\t');
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a zero-byte write counts as failure, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // fsync comes before rename, so the store's name never points at data still only in the cache.
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temporary.c_str(), m_Path.c_str()) == 0;
  if (!ok) {
    m_Reporter("The social store " + m_Path + " cannot be written: " + std::strerror(errno));
    std::remove(temporary.c_str());
  }
  return ok;
}

std::string SocialStore::GetAlias(const std::string& fallback) {
  Load();
  json& profile = m_Document["profile"];
  // A missing, empty or non-string alias takes the fallback and is saved, so the first fallback
  // persists and later ones are ignored.
  if (TextOf(profile, "alias").empty()) {
    profile["alias"] = fallback;
    Save();
  }
  return profile["alias"].get<std::string>();
}

std::string SocialStore::GetPlayerId(const std::string& fallback) {
  Load();
  json& profile = m_Document["profile"];
  if (TextOf(profile, "playerId").empty()) {
    profile["playerId"] = fallback;
    Save();
  }
  return profile["playerId"].get<std::string>();
}

bool SocialStore::AddScore(const std::string& category, const StoredScore& score) {
  Load();
  json& board = m_Document["scores"][category];
  if (!board.is_array()) board = json::array();
  board.push_back(json{{"value", score.value}, {"playerId", score.playerId}, {"alias", score.alias},
                       {"date", score.date}});
  // Best first; equal scores keep their order of arrival.
  std::stable_sort(board.begin(), board.end(),
                   [](const json& a, const json& b) { return a["value"].get<int64_t>() > b["value"].get<int64_t>(); });
  // A score below all 100 kept ones is appended, then dropped here; Save still runs and its result
  // is returned.
  if (board.size() > kMaxScoresPerBoard) board.erase(board.begin() + kMaxScoresPerBoard, board.end());
  return Save();
}

std::vector<StoredScore> SocialStore::GetScores(const std::string& category) const {
  std::vector<StoredScore> scores;
  const json& boards = m_Document["scores"];
  // Checked first because the const operator[] cannot add a missing key.
  if (!boards.contains(category)) return scores;
  for (const json& s : boards[category]) {
    StoredScore score;
    score.value = s["value"].get<int64_t>();
    score.playerId = TextOf(s, "playerId");
    score.alias = TextOf(s, "alias");
    score.date = TextOf(s, "date");
    scores.push_back(score);
  }
  return scores;
}

bool SocialStore::SetAchievement(const std::string& identifier, double percent) {
  Load();
  json& achievements = m_Document["achievements"];
  const double old = achievements.contains(identifier) ? achievements[identifier].get<double>() : 0.0;
  // Equal or lower progress returns true without saving; a new identifier is stored as max(0,
  // percent), so -5 becomes 0, and values above 100 are kept as given.
  if (achievements.contains(identifier) && percent <= old) return true;
  achievements[identifier] = std::max(old, percent);
  return Save();
}

std::vector<std::pair<std::string, double>> SocialStore::GetAchievements() const {
  std::vector<std::pair<std::string, double>> list;
  // nlohmann::json objects are sorted maps by default, so the list comes out in key order.
  for (const auto& a : m_Document["achievements"].items()) list.emplace_back(a.key(), a.value().get<double>());
  return list;
}

bool SocialStore::ResetAchievements() {
  Load();
  m_Document["achievements"] = json::object();
  return Save();
}

bool SocialStore::AddPost(const json& post) {
  Load();
  json& outbox = m_Document["outbox"];
  outbox.push_back(post);
  // Drops the oldest posts from the front: a 201st post removes the first one.
  if (outbox.size() > kMaxOutbox) outbox.erase(outbox.begin(), outbox.begin() + (outbox.size() - kMaxOutbox));
  return Save();
}

size_t SocialStore::GetOutboxSize() const { return m_Document["outbox"].size(); }

}  // namespace social
