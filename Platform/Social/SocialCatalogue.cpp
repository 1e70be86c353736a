/*
 * Turns the bundle's catalogue JSON into the two entry lists and looks entries up by identifier.
 * Load reads the whole file, refusing one over the byte limit, then hands the text to Parse. Parse
 * clears both lists first, checks the document's shape and entry counts, and fills the lists in
 * file order, emptying them again on any failure. The Find methods scan in order and return the
 * first match, so a duplicate identifier later in the file is never found.
 */
#include "Platform/Social/SocialCatalogue.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace social {
namespace {

using nlohmann::json;

// Returns the key's text, or empty when the key is missing or not a string, so a numeric title
// reads as empty.
std::string Text(const json& o, const char* key) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

}  // namespace

bool SocialCatalogue::Parse(const std::string& text, std::string& error) {
  achievements.clear();
  leaderboards.clear();
  // Parses without exceptions: bad JSON yields a discarded value instead of throwing.
  const json d = json::parse(text, nullptr, false);
  if (d.is_discarded() || !d.is_object()) {
    error = "the catalogue is not a JSON object";
    return false;
  }
  const json none = json::array();
  // A missing list counts as an empty one; contains is checked first because operator[] on a const
  // json needs the key to exist.
  const json& a = d.contains("achievements") ? d["achievements"] : none;
  const json& l = d.contains("leaderboards") ? d["leaderboards"] : none;
  if (!a.is_array() || !l.is_array()) {
    error = "\"achievements\" and \"leaderboards\" must be lists";
    return false;
  }
  if (a.size() > kMaxEntries || l.size() > kMaxEntries) {
    error = "the catalogue holds more than " + std::to_string(kMaxEntries) + " entries of a kind";
    return false;
  }
  for (const json& e : a) {
    if (!e.is_object() || Text(e, "identifier").empty()) {
      achievements.clear();
      error = "an achievement has no identifier";
      return false;
    }
    AchievementEntry entry;
    entry.identifier = Text(e, "identifier");
    entry.title = Text(e, "title");
    entry.description = Text(e, "description");
    // Only an integer counts as points, so 10.5 or "10" gives 0.
    entry.points = e.contains("points") && e["points"].is_number_integer() ? e["points"].get<int>() : 0;
    achievements.push_back(entry);
  }
  for (const json& e : l) {
    if (!e.is_object() || Text(e, "categoryId").empty()) {
      achievements.clear();
      leaderboards.clear();
      error = "a leaderboard has no category identifier";
      return false;
    }
    leaderboards.push_back(LeaderboardEntry{Text(e, "categoryId"), Text(e, "title")});
  }
  return true;
}

bool SocialCatalogue::Load(const std::string& path, std::string& error) {
  achievements.clear();
  leaderboards.clear();
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is treated as absent: an empty catalogue and no error.
  if (!in) return true;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when it fails, which is refused here too.
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.read(&text[0], size);
  if (!Parse(text, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

const AchievementEntry* SocialCatalogue::FindAchievement(const std::string& identifier) const {
  for (const AchievementEntry& e : achievements)
    if (e.identifier == identifier) return &e;
  return nullptr;
}

const LeaderboardEntry* SocialCatalogue::FindLeaderboard(const std::string& categoryId) const {
  for (const LeaderboardEntry& e : leaderboards)
    if (e.categoryId == categoryId) return &e;
  return nullptr;
}

}  // namespace social
