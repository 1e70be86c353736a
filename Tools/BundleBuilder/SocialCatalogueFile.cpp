/*
 * Checks the social section with the same SocialCatalogue parser the kit uses, then writes back
 * only the entries and fields that parser kept, as tab-indented JSON with achievements before
 * leaderboards. Parsing first means a catalogue the kit would reject never reaches the file.
 */
#include "Tools/BundleBuilder/SocialCatalogueFile.h"

#include <nlohmann/json.hpp>

#include "Platform/Social/SocialCatalogue.h"
#include "Runtime/Utilities/File.h"

bool WriteSocialCatalogue(const std::string& json, const std::string& path, std::string& error) {
  social::SocialCatalogue catalogue;
  std::string reason;
  if (!catalogue.Parse(json, reason)) {
    // Prefixing the catalogue's file name shows which part of the bundle failed.
    error = std::string(kSocialCatalogueFile) + ": " + reason;
    return false;
  }
  nlohmann::ordered_json out{{"achievements", nlohmann::ordered_json::array()},
                             {"leaderboards", nlohmann::ordered_json::array()}};
  for (const social::AchievementEntry& e : catalogue.achievements)
    out["achievements"].push_back(nlohmann::ordered_json{
        {"identifier", e.identifier}, {"title", e.title}, {"description", e.description}, {"points", e.points}});
  for (const social::LeaderboardEntry& e : catalogue.leaderboards)
    out["leaderboards"].push_back(nlohmann::ordered_json{{"categoryId", e.categoryId}, {"title", e.title}});
  // dump(1, '\t') indents each level by one tab, and the added newline ends the file with a line
  // break.
  const std::string text = out.dump(1, '\t') + "\n";
  if (!WriteBytesToFile(text.data(), static_cast<int>(text.size()), path)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}
