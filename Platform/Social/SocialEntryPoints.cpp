/*
 * Exposes the kit to scripts as C functions with unmangled names. Each one turns its C strings
 * into std::string, forwards to whichever kit GetSocial returns at that moment, and runs inside
 * Guard. Getters fall back to false or an empty string when the kit throws, and text getters
 * return a fresh malloc block that this file never frees, leaving its release to the caller.
 * Overloads with fewer arguments fill the missing ones with empty text, so an empty category or
 * empty permission list selects the kit's default. Each multiplayer and voice entry only reports
 * its own name to MultiplayerUnavailable and returns false or empty text.
 */
#include "Platform/Social/SocialEntryPoints.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Social/Social.h"

namespace {

using social::GetSocial;
using social::Post;

// Null pointers become empty strings, so the kit never sees a null and an absent argument reads
// the same as an empty one.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Copies the text with its terminating zero into a malloc block so it outlives the temporary
// std::string; size()+1 covers the zero, so "abc" takes 4 bytes. If malloc fails the result is
// null and nothing is copied.
char* CopyOut(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The entries are called from managed frames: nothing thrown may pass.
template <class F>
void Guard(F f) {
  // The lambdas build their strings with Text inside f, so a failed allocation there is caught
  // here too, along with anything the kit or GetSocial throws.
  try {
    f();
  } catch (...) {
  }
}

// Returns f's value, or fallback when f throws; T comes from fallback, so Guard(false, ...) serves
// bool getters and Guard(std::string(), ...) text ones.
template <class T, class F>
T Guard(T fallback, F f) {
  try {
    return f();
  } catch (...) {
    return fallback;
  }
}

}  // namespace

extern "C" {

bool _gameCenterIsGameCenterAvailable(void) {
  return Guard(false, [&] { return GetSocial().IsGameCenterAvailable(); });
}

void _gameCenterAuthenticateLocalPlayer(void) {
  Guard([&] { GetSocial().AuthenticateLocalPlayer(); });
}

bool _gameCenterIsPlayerAuthenticated(void) {
  return Guard(false, [&] { return GetSocial().IsPlayerAuthenticated(); });
}

char* _gameCenterPlayerAlias(void) {
  // The guard covers only the kit call; CopyOut then copies its result or the empty fallback, so
  // scripts get empty text rather than null unless malloc fails.
  return CopyOut(Guard(std::string(), [&] { return GetSocial().PlayerAlias(); }));
}

char* _gameCenterPlayerIdentifier(void) {
  return CopyOut(Guard(std::string(), [&] { return GetSocial().PlayerIdentifier(); }));
}

bool _gameCenterIsUnderage(void) {
  return Guard(false, [&] { return GetSocial().IsUnderage(); });
}

void _gameCenterRetrieveFriends(void) {
  Guard([&] { GetSocial().RetrieveFriends(); });
}

void _gameCenterLoadPlayerData(const char* playerIDs) {
  Guard([&] { GetSocial().LoadPlayerData(Text(playerIDs)); });
}

void _gameCenterLoadLeaderboardCategoryTitles(void) {
  Guard([&] { GetSocial().LoadLeaderboardCategoryTitles(); });
}

void _gameCenterReportScore(int64_t score, const char* category) {
  Guard([&] { GetSocial().ReportScore(score, Text(category)); });
}

// An empty category asks the kit to show every leaderboard.
void _gameCenterShowLeaderboardWithTimeScope(int timeScope) {
  Guard([&] { GetSocial().ShowLeaderboard(timeScope, std::string()); });
}

void _gameCenterShowLeaderboardWithTimeScopeAndCategoryId(int timeScope, const char* category) {
  Guard([&] { GetSocial().ShowLeaderboard(timeScope, Text(category)); });
}

// start and end go through unchanged as the first and last rank, counted from 1; the empty
// category makes the kit read its first leaderboard.
void _gameCenterRetrieveScores(bool friendsOnly, int timeScope, int start, int end) {
  Guard([&] { GetSocial().RetrieveScores(friendsOnly, timeScope, start, end, std::string()); });
}

void _gameCenterRetrieveScoresForCategory(bool friendsOnly, int timeScope, int start, int end, const char* category) {
  Guard([&] { GetSocial().RetrieveScores(friendsOnly, timeScope, start, end, Text(category)); });
}

// Passes an empty category; which board that selects for one player is left to the kit.
void _gameCenterRetrieveScoresForPlayerId(const char* playerID) {
  Guard([&] { GetSocial().RetrieveScoresForPlayer(Text(playerID), std::string()); });
}

void _gameCenterRetrieveScoresForPlayerIdAndCategory(const char* playerID, const char* category) {
  Guard([&] { GetSocial().RetrieveScoresForPlayer(Text(playerID), Text(category)); });
}

void _gameCenterReportAchievement(const char* identifier, float percent) {
  Guard([&] { GetSocial().ReportAchievement(Text(identifier), percent); });
}

void _gameCenterGetAchievements(void) {
  Guard([&] { GetSocial().GetAchievements(); });
}

void _gameCenterResetAchievements(void) {
  Guard([&] { GetSocial().ResetAchievements(); });
}

void _gameCenterShowAchievements(void) {
  Guard([&] { GetSocial().ShowAchievements(); });
}

void _gameCenterRetrieveAchievementMetadata(void) {
  Guard([&] { GetSocial().RetrieveAchievementMetadata(); });
}

// Parameters are unnamed because nothing uses them; the entry's own name as a literal tells
// MultiplayerUnavailable which call arrived.
void _gameCenterMultiplayerShowMatchmakerWithMinMaxPlayers(int /*minPlayers*/, int /*maxPlayers*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerShowMatchmakerWithMinMaxPlayers"); });
}

void _gameCenterMultiplayerShowMatchmakerWithFilters(int /*minPlayers*/, int /*maxPlayers*/, int /*playerGroup*/, int /*playerAttributes*/, const char* /*playersToInvite*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerShowMatchmakerWithFilters"); });
}

void _gameCenterMultiplayerShowFriendRequestController(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerShowFriendRequestController"); });
}

// Returns false on every path: the kit is told of the call, and no message is sent.
bool _gameCenterMultiplayerSendMessageToAllPeers(const char* /*gameObject*/, const char* /*method*/, const char* /*parameter*/, bool /*reliably*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSendMessageToAllPeers"); });
  return false;
}

bool _gameCenterMultiplayerSendMessageToPeers(const char* /*playerIDs*/, const char* /*gameObject*/, const char* /*method*/, const char* /*parameter*/, bool /*reliably*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSendMessageToPeers"); });
  return false;
}

bool _gameCenterMultiplayerSendRawMessageToAllPeers(const char* /*gameObject*/, const char* /*method*/, const uint8_t* /*bytes*/, int /*length*/, bool /*reliably*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSendRawMessageToAllPeers"); });
  return false;
}

bool _gameCenterMultiplayerSendRawMessageToPeers(const char* /*playerIDs*/, const char* /*gameObject*/, const char* /*method*/, const uint8_t* /*bytes*/, int /*length*/, bool /*reliably*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSendRawMessageToPeers"); });
  return false;
}

// The empty player list comes back as a fresh copy of empty text, not null, unless malloc fails.
char* _gameCenterGetAllConnectedPlayerIds(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterGetAllConnectedPlayerIds"); });
  return CopyOut(std::string());
}

void _gameCenterMultiplayerDisconnectFromMatch(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerDisconnectFromMatch"); });
}

// Voice chat is reported as not allowed whatever the kit does.
bool _gameCenterMultiplayerIsVOIPAllowed(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerIsVOIPAllowed"); });
  return false;
}

void _gameCenterMultiplayerEnableVoiceChat(bool /*enabled*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerEnableVoiceChat"); });
}

void _gameCenterMultiplayerCloseAllOpenVoiceChats(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerCloseAllOpenVoiceChats"); });
}

void _gameCenterMultiplayerAddAndStartVoiceChatChannel(const char* /*channel*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerAddAndStartVoiceChatChannel"); });
}

void _gameCenterMultiplayerStartVoiceChat(const char* /*channel*/, bool /*start*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerStartVoiceChat"); });
}

void _gameCenterMultiplayerEnableMicrophone(const char* /*channel*/, bool /*enabled*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerEnableMicrophone"); });
}

void _gameCenterMultiplayerSetVolume(const char* /*channel*/, float /*volume*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSetVolume"); });
}

void _gameCenterMultiplayerSetMute(const char* /*channel*/, bool /*mute*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerSetMute"); });
}

void _gameCenterMultiplayerReceiveUpdates(const char* /*channel*/, bool /*receive*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerReceiveUpdates"); });
}

void _gameCenterMultiplayerFindMatchProgrammaticallyWithMinMaxPlayers(int /*minPlayers*/, int /*maxPlayers*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerFindMatchProgrammaticallyWithMinMaxPlayers"); });
}

void _gameCenterMultiplayerFindMatchProgrammaticallyWithFilters(int /*minPlayers*/, int /*maxPlayers*/, int /*playerGroup*/, int /*playerAttributes*/, const char* /*playersToInvite*/) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerFindMatchProgrammaticallyWithFilters"); });
}

void _gameCenterMultiplayerCancelProgrammaticMatchRequest(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerCancelProgrammaticMatchRequest"); });
}

void _gameCenterMultiplayerFindAllActivity(void) {
  Guard([&] { GetSocial().MultiplayerUnavailable("_gameCenterMultiplayerFindAllActivity"); });
}

// A null application id reaches the kit as an empty string.
void _facebookInit(const char* applicationID) {
  Guard([&] { GetSocial().FacebookInit(Text(applicationID)); });
}

bool _facebookIsLoggedIn(void) {
  return Guard(false, [&] { return GetSocial().FacebookIsLoggedIn(); });
}

// Empty text stands both for a logged-out session and for a kit that threw, so scripts cannot tell
// the two apart.
char* _facebookGetFacebookAccessToken(void) {
  return CopyOut(Guard(std::string(), [&] { return GetSocial().FacebookAccessToken(); }));
}

// Login without a list sends empty permissions, which the kit reads as the default set.
void _facebookLogin(void) {
  Guard([&] { GetSocial().FacebookLogin(std::string()); });
}

void _facebookLoginWithRequestedPermissions(const char* permissions) {
  Guard([&] { GetSocial().FacebookLogin(Text(permissions)); });
}

void _facebookLogout(void) {
  Guard([&] { GetSocial().FacebookLogout(); });
}

void _facebookGetLoggedinUsersName(void) {
  Guard([&] { GetSocial().FacebookGetUserName(); });
}

// Post's fields are filled in declaration order, message, link, link name, image link and caption;
// unused ones stay empty.
void _facebookPostMessage(const char* message) {
  Guard([&] { GetSocial().FacebookPost(Post{Text(message), "", "", "", ""}); });
}

void _facebookPostMessageWithLink(const char* message, const char* link, const char* linkName) {
  Guard([&] { GetSocial().FacebookPost(Post{Text(message), Text(link), Text(linkName), "", ""}); });
}

// All five arguments map one to one onto Post, with linkToImage going to imageLink.
void _facebookPostMessageWithLinkAndLinkToImage(const char* message, const char* link, const char* linkName, const char* linkToImage, const char* caption) {
  Guard([&] {
    GetSocial().FacebookPost(Post{Text(message), Text(link), Text(linkName), Text(linkToImage), Text(caption)});
  });
}

void _facebookPostImage(const char* path, const char* caption) {
  Guard([&] { GetSocial().FacebookPostImage(Text(path), Text(caption)); });
}

void _facebookGetFriends(void) {
  Guard([&] { GetSocial().FacebookGetFriends(); });
}

// A default Post gives the dialog five empty fields.
void _facebookShowPostMessageDialog(void) {
  Guard([&] { GetSocial().FacebookShowPostDialog(Post{}); });
}

void _facebookShowPostMessageDialogWithMessage(const char* message) {
  Guard([&] { GetSocial().FacebookShowPostDialog(Post{Text(message), "", "", "", ""}); });
}

// The message slot stays empty and the other four fields come from the arguments in order.
void _facebookShowPostMessageDialogWithOptions(const char* link, const char* linkName, const char* linkToImage, const char* caption) {
  Guard([&] {
    GetSocial().FacebookShowPostDialog(Post{"", Text(link), Text(linkName), Text(linkToImage), Text(caption)});
  });
}

// The parameters argument is dropped; only the path and method reach the kit.
void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* /*parameters*/) {
  Guard([&] { GetSocial().FacebookGraphRequest(Text(graphPath), Text(httpMethod)); });
}

}  // extern "C"
