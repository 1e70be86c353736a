/*
 * Serves the game's Game Center and Facebook calls locally. Each call takes the recursive mutex,
 * opens the store and catalogue when needed, and replies through the answer callback with an
 * object name, a method name and a text or JSON argument. Scores, achievements, the alias, the
 * player id and the outbox go through SocialStore. The authentication flag and the Facebook
 * session live only in members. The mutex is recursive because methods such as LoadPlayerData call
 * PlayerIdentifier and PlayerAlias, which lock it again.
 */
#include "Platform/Social/LocalSocial.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

namespace social {
namespace {

using nlohmann::json;

std::string RandomHex(size_t digits) {
  std::random_device device;
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // Each digit takes the low four bits of one random_device draw and indexes kHex, giving
  // lowercase digits such as "3fa0".
  for (size_t i = 0; i < digits; ++i) text += kHex[device() & 15];
  return text;
}

std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  // The format yields 20 characters, well inside the 32-byte buffer together with the NUL.
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The file name's extension (with its dot) when it is a short plain one.
std::string Extension(const std::string& path) {
  // A dot counts only after the last slash: "/a/b.png" gives ".png", but "/a.b/c" gives empty. At
  // most seven letters or digits may follow the dot, so ".tar-gz" and ".jpeg12345" give empty,
  // while a trailing dot alone gives ".".
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  const std::string ext = path.substr(dot);
  if (ext.size() > 8) return std::string();
  for (size_t i = 1; i < ext.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return std::string();
  return ext;
}

}  // namespace

LocalSocial::LocalSocial(Services services) : m_Services(std::move(services)) {
  // Each absent callback becomes one that does nothing, so later code calls answer, log and error
  // without checks. dataFolder is not filled; Open tests it instead.
  if (!m_Services.answer) m_Services.answer = [](const std::string&, const std::string&, const std::string&) {};
  if (!m_Services.log) m_Services.log = [](const std::string&) {};
  if (!m_Services.error) m_Services.error = [](const std::string&) {};
}

void LocalSocial::Open() {
  // The store pointer doubles as the opened flag, so Open runs once. Callers hold m_Mutex. A
  // failed catalogue load is reported through error, and Open still completes.
  if (m_Store) return;
  m_DataFolder = m_Services.dataFolder ? m_Services.dataFolder() : std::string();
  m_Store = std::make_unique<SocialStore>(m_DataFolder.empty() ? std::string() : m_DataFolder + "/" + kStoreFile,
                                          m_Services.error);
  m_Store->Load();
  std::string error;
  if (!m_Services.cataloguePath.empty() && !m_Catalogue.Load(m_Services.cataloguePath, error))
    m_Services.error("The social catalogue cannot be read: " + error);
}

SocialStore& LocalSocial::GetStore() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // The returned reference outlives the lock, so callers use it outside m_Mutex.
  Open();
  return *m_Store;
}

void LocalSocial::Answer(const char* object, const char* method, const std::string& argument) {
  m_Services.answer(object, method, argument);
}

bool LocalSocial::RequireAuthentication(const char* operation) {
  if (m_Authenticated) return true;
  // The operation name leads the message, for example "reportScore: the local player is not
  // authenticated".
  Answer(kGameCenterObject, "requestFailed", std::string(operation) + ": the local player is not authenticated");
  return false;
}

std::string LocalSocial::BoardTitle(const std::string& category) const {
  const LeaderboardEntry* entry = m_Catalogue.FindLeaderboard(category);
  // Falls back to the category id when the catalogue has no entry for it, or the entry's title is
  // empty.
  return entry && !entry->title.empty() ? entry->title : category;
}

bool LocalSocial::IsGameCenterAvailable() { return true; }

void LocalSocial::AuthenticateLocalPlayer() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  // Authentication always succeeds, and the reply carries the alias read from the store.
  m_Authenticated = true;
  Answer(kGameCenterObject, "playerAuthenticated", m_Store->GetAlias(kDefaultAlias));
}

bool LocalSocial::IsPlayerAuthenticated() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_Authenticated;
}

std::string LocalSocial::PlayerAlias() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // AuthenticateLocalPlayer opens the store before setting m_Authenticated, so m_Store exists past
  // this check.
  if (!m_Authenticated) return std::string();
  return m_Store->GetAlias(kDefaultAlias);
}

std::string LocalSocial::PlayerIdentifier() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!m_Authenticated) return std::string();
  // A fresh random "G:" value of 16 hex digits is built on every call and passed to GetPlayerId;
  // the result comes from the store.
  return m_Store->GetPlayerId("G:" + RandomHex(16));
}

bool LocalSocial::IsUnderage() { return false; }

void LocalSocial::RetrieveFriends() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("retrieveFriends")) return;
  Answer(kGameCenterObject, "friendsLoaded", "[]");
}

void LocalSocial::LoadPlayerData(const std::string& playerIds) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("loadPlayerData")) return;
  const std::string self = PlayerIdentifier();
  json players = json::array();
  size_t start = 0;
  // Splits playerIds at commas and adds one entry for each field equal to the player's own id;
  // other ids are dropped. With self "G:ab", the text "x,G:ab,G:ab" yields two entries. comma is
  // capped at the size, so the last field ends there, and start == size still tests a trailing
  // empty field.
  while (start <= playerIds.size()) {
    const size_t comma = std::min(playerIds.find(',', start), playerIds.size());
    if (playerIds.compare(start, comma - start, self) == 0 && comma - start == self.size())
      players.push_back(json{{"playerId", self}, {"alias", PlayerAlias()}});
    start = comma + 1;
  }
  Answer(kGameCenterObject, "playerDataLoaded", players.dump());
}

void LocalSocial::LoadLeaderboardCategoryTitles() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  json list = json::array();
  // Needs no authentication; an empty catalogue answers "[]".
  for (const LeaderboardEntry& e : m_Catalogue.leaderboards)
    list.push_back(json{{"categoryId", e.categoryId}, {"title", e.title}});
  Answer(kGameCenterObject, "categoriesLoaded", list.dump());
}

void LocalSocial::ReportScore(int64_t score, const std::string& category) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("reportScore")) return;
  StoredScore stored;
  stored.value = score;
  stored.playerId = PlayerIdentifier();
  stored.alias = PlayerAlias();
  // Each report becomes a new stored entry with the player's id, alias and UTC time.
  stored.date = NowUtc();
  if (m_Store->AddScore(category, stored))
    Answer(kGameCenterObject, "scoreReported", category);
  else
    Answer(kGameCenterObject, "requestFailed", "reportScore: the score could not be stored");
}

void LocalSocial::ShowLeaderboard(int timeScope, const std::string& category) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  std::vector<std::string> boards;
  if (!category.empty()) {
    boards.push_back(category);
  } else {
    for (const LeaderboardEntry& e : m_Catalogue.leaderboards) boards.push_back(e.categoryId);
  }
  for (const std::string& board : boards) {
    // Output goes only to the log, and no answer is sent.
    m_Services.log("Game Center leaderboard \"" + BoardTitle(board) + "\" (time scope " + std::to_string(timeScope) +
                   ")");
    int rank = 1;
    for (const StoredScore& s : m_Store->GetScores(board))
      m_Services.log("  " + std::to_string(rank++) + ". " + s.alias + " " + std::to_string(s.value));
    // Ranks count from 1 in the order GetScores returns them, so a rank still at 1 means the board
    // had no scores.
    if (rank == 1) m_Services.log("  (no scores)");
  }
}

std::string LocalSocial::ScoresJson(const std::string& category, int firstRank, int lastRank,
                                    const std::string& onlyPlayer) {
  json list = json::array();
  int rank = 0;
  // Ranks count every score of the board before filtering, so a player's entry keeps its board
  // rank. With firstRank 2 and lastRank 3, only the second and third scores pass. A lastRank of 0
  // or less means no upper bound.
  for (const StoredScore& s : m_Store->GetScores(category)) {
    ++rank;
    if (rank < firstRank || (lastRank > 0 && rank > lastRank)) continue;
    if (!onlyPlayer.empty() && s.playerId != onlyPlayer) continue;
    list.push_back(json{{"category", category}, {"playerId", s.playerId}, {"alias", s.alias}, {"value", s.value},
                        {"formattedValue", std::to_string(s.value)}, {"rank", rank}, {"date", s.date}});
  }
  return list.dump();
}

void LocalSocial::RetrieveScores(bool /*friendsOnly*/, int /*timeScope*/, int firstRank, int lastRank,
                                 const std::string& category) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("retrieveScores")) return;
  std::string board = category;
  // An empty category means the first catalogue board, and a firstRank below 1 is raised to 1.
  if (board.empty() && !m_Catalogue.leaderboards.empty()) board = m_Catalogue.leaderboards.front().categoryId;
  Answer(kGameCenterObject, "scoresLoaded", ScoresJson(board, std::max(1, firstRank), lastRank, std::string()));
}

void LocalSocial::RetrieveScoresForPlayer(const std::string& playerId, const std::string& category) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("retrieveScoresForPlayerId")) return;
  json all = json::array();
  std::vector<std::string> boards;
  if (!category.empty()) {
    boards.push_back(category);
  } else {
    for (const LeaderboardEntry& e : m_Catalogue.leaderboards) boards.push_back(e.categoryId);
  }
  for (const std::string& board : boards)
    for (const json& s : json::parse(ScoresJson(board, 1, 0, playerId))) all.push_back(s);
  Answer(kGameCenterObject, "scoresLoaded", all.dump());
}

void LocalSocial::ReportAchievement(const std::string& identifier, float percent) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("reportAchievement")) return;
  // The identifier is checked only when the catalogue lists achievements; with an empty list any
  // identifier is accepted.
  if (!m_Catalogue.achievements.empty() && !m_Catalogue.FindAchievement(identifier)) {
    Answer(kGameCenterObject, "requestFailed", "reportAchievement: no achievement " + identifier);
    return;
  }
  // NaN and infinities become 0, and other values are held to 0..100: 150 becomes 100 and -5
  // becomes 0.
  const double clamped = std::isfinite(percent) ? std::clamp(static_cast<double>(percent), 0.0, 100.0) : 0.0;
  m_Services.log("Game Center achievement " + identifier + " reported at " + std::to_string(clamped) + "%");
  if (m_Store->SetAchievement(identifier, clamped))
    Answer(kGameCenterObject, "achievementReported", identifier);
  else
    Answer(kGameCenterObject, "requestFailed", "reportAchievement: the progress could not be stored");
}

void LocalSocial::GetAchievements() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("getAchievements")) return;
  json list = json::array();
  for (const auto& a : m_Store->GetAchievements())
    list.push_back(json{{"identifier", a.first}, {"percentComplete", a.second}, {"completed", a.second >= 100.0}});
  Answer(kGameCenterObject, "achievementsLoaded", list.dump());
}

void LocalSocial::ResetAchievements() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  if (!RequireAuthentication("resetAchievements")) return;
  if (m_Store->ResetAchievements())
    Answer(kGameCenterObject, "achievementsReset", "");
  else
    Answer(kGameCenterObject, "requestFailed", "resetAchievements: the store could not be written");
}

void LocalSocial::ShowAchievements() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  m_Services.log("Game Center achievements");
  const auto progress = m_Store->GetAchievements();
  // Lists every catalogue achievement, showing 0% when it has no stored progress. Progress for
  // identifiers outside the catalogue is not shown. The cast truncates, so 99.9 shows as 99.
  for (const AchievementEntry& e : m_Catalogue.achievements) {
    double percent = 0.0;
    for (const auto& a : progress)
      if (a.first == e.identifier) percent = a.second;
    m_Services.log("  " + e.title + ": " + std::to_string(static_cast<int>(percent)) + "%");
  }
}

void LocalSocial::RetrieveAchievementMetadata() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  json list = json::array();
  for (const AchievementEntry& e : m_Catalogue.achievements)
    list.push_back(json{{"identifier", e.identifier}, {"title", e.title}, {"description", e.description},
                        {"maximumPoints", e.points}});
  Answer(kGameCenterObject, "achievementMetadataLoaded", list.dump());
}

void LocalSocial::MultiplayerUnavailable(const char* operation) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // The log note appears once per object, but requestFailed is answered on every call.
  if (!m_MultiplayerReported) {
    m_MultiplayerReported = true;
    m_Services.log(std::string("Game Center multiplayer is not modelled by this player (") + operation + ")");
  }
  Answer(kGameCenterObject, "requestFailed", std::string(operation) + ": multiplayer is not available");
}

void LocalSocial::FacebookInit(const std::string& applicationId) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  // Only the identifier is kept; FacebookLogin refuses while it is empty, so this call must come
  // first.
  m_FacebookApplication = applicationId;
}

bool LocalSocial::FacebookIsLoggedIn() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_FacebookLoggedIn;
}

std::string LocalSocial::FacebookAccessToken() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  return m_FacebookLoggedIn ? m_FacebookToken : std::string();
}

void LocalSocial::FacebookLogin(const std::string& /*permissions*/) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  if (m_FacebookApplication.empty()) {
    Answer(kFacebookObject, "loginFailed", "Facebook was not initialised with an application identifier");
    return;
  }
  // The session lives for the run only; its token is never stored or logged.
  m_FacebookLoggedIn = true;
  // A new 40-digit random token is made on each login.
  m_FacebookToken = RandomHex(40);
  m_Services.log("Facebook: logged in");
  Answer(kFacebookObject, "loginSucceeded", "");
}

void LocalSocial::FacebookLogout() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  m_FacebookLoggedIn = false;
  // The token is cleared together with the flag. loggedOut is answered even when no session
  // existed.
  m_FacebookToken.clear();
  Answer(kFacebookObject, "loggedOut", "");
}

void LocalSocial::FacebookGetUserName() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  if (!m_FacebookLoggedIn) {
    Answer(kFacebookObject, "requestFailed", "getLoggedinUsersName: not logged in");
    return;
  }
  Answer(kFacebookObject, "usernameReceived", m_Store->GetAlias(kDefaultAlias));
}

void LocalSocial::FacebookPost(const Post& post) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  if (!m_FacebookLoggedIn) {
    Answer(kFacebookObject, "postFailed", "not logged in");
    return;
  }
  // The post's texts are stored with the posting time, and the log reports only the outbox count.
  const json record{{"kind", "message"}, {"message", post.message}, {"link", post.link}, {"linkName", post.linkName},
                    {"imageLink", post.imageLink}, {"caption", post.caption}, {"date", NowUtc()}};
  if (!m_Store->AddPost(record)) {
    Answer(kFacebookObject, "postFailed", "the post could not be stored");
    return;
  }
  m_Services.log("Facebook: a post went into the outbox (" + std::to_string(m_Store->GetOutboxSize()) + " posts)");
  Answer(kFacebookObject, "postSucceeded", "");
}

void LocalSocial::FacebookPostImage(const std::string& path, const std::string& caption) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  Open();
  if (!m_FacebookLoggedIn) {
    Answer(kFacebookObject, "postFailed", "not logged in");
    return;
  }
  // An image needs a folder to copy into, unlike a text post, which goes only to the store.
  if (m_DataFolder.empty()) {
    Answer(kFacebookObject, "postFailed", "there is no data folder for the outbox");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Answer(kFacebookObject, "postFailed", "the image file cannot be read");
    return;
  }
  // The copy's name is the outbox's own; only the extension comes from the path.
  const std::string folder = m_DataFolder + "/" + kOutboxFolder;
  ::mkdir(folder.c_str(), 0755);
  // The name joins the next outbox count with eight random hex digits. For example, with two posts
  // in the outbox it becomes "image-3-0a1b2c3d.png".
  const std::string copy = folder + "/image-" + std::to_string(m_Store->GetOutboxSize() + 1) + "-" + RandomHex(8) +
                           Extension(path);
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  // An empty source inserts no characters, which sets failbit on out, so an empty image file
  // answers postFailed.
  out << in.rdbuf();
  out.flush();
  if (!out) {
    Answer(kFacebookObject, "postFailed", "the image could not be copied into the outbox");
    return;
  }
  const json record{{"kind", "image"}, {"file", copy}, {"caption", caption}, {"date", NowUtc()}};
  if (!m_Store->AddPost(record)) {
    Answer(kFacebookObject, "postFailed", "the post could not be stored");
    return;
  }
  m_Services.log("Facebook: an image went into the outbox (" + std::to_string(m_Store->GetOutboxSize()) + " posts)");
  Answer(kFacebookObject, "postSucceeded", "");
}

void LocalSocial::FacebookGetFriends() {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  // A session exists only after FacebookLogin, which opens the store, so no Open is needed here.
  if (!m_FacebookLoggedIn) {
    Answer(kFacebookObject, "requestFailed", "getFriends: not logged in");
    return;
  }
  Answer(kFacebookObject, "friendsLoaded", "[]");
}

// Takes neither the lock nor the store and only writes to the log.
void LocalSocial::FacebookShowPostDialog(const Post& /*post*/) {
  // The dialog's texts are the user's post: the log says only that it shows.
  m_Services.log("Facebook: the post dialog would show");
}

void LocalSocial::FacebookGraphRequest(const std::string& /*graphPath*/, const std::string& /*httpMethod*/) {
  // Every graph request fails at once, whatever its path or method.
  Answer(kFacebookObject, "requestFailed", "graph requests are not modelled by this player");
}

}  // namespace social
