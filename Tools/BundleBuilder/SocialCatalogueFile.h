#pragma once
// The bundle's catalogue of the game's achievements and leaderboards, for
// the social kit's stand-in (Platform/Social/SocialCatalogue.h).
#include <string>

inline constexpr const char* kSocialCatalogueFile = "SocialCatalogue.json";

// Checks the "social" part of a bundle description (its JSON text) as the
// kit reads it and writes it to path. False with the reason otherwise.
bool WriteSocialCatalogue(const std::string& json, const std::string& path, std::string& error);
