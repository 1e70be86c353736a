/*
 * Declares the flat, C-callable surface of the social kit: one function per Game Center or
 * Facebook operation, passing only C types (bool, int, int64_t, float, C strings and byte buffers)
 * so that no C++ type crosses into the script runtime. Most entries return void; the rest return a
 * bool (the status queries and the four message sends) or a string (alias, identifier, connected
 * player IDs, access token).
 */
#pragma once
// The native entries of the social plug-ins' Game Center (43) and Facebook
// (16) bindings, under the names scripts import them by; each forwards to
// the installed social kit (Social.h). Strings may be null (read as empty);
// a returned string is allocated with malloc, for the caller to free.
// No C++ exception leaves an entry.
#include <cstdint>

// visibility("default") keeps each symbol exported even when the library is built with hidden
// visibility, and used makes the compiler emit the function although no C++ code calls it; both
// are needed because callers look these symbols up by name.
#define KORVO_SOCIAL_EXPORT __attribute__((visibility("default"), used))

extern "C" {
// C linkage turns off name mangling, so each exported symbol is exactly the function name, leading
// underscore included; renaming an entry breaks its import, and changing its parameters makes the
// existing import pass the wrong arguments with no error at load.
KORVO_SOCIAL_EXPORT bool _gameCenterIsGameCenterAvailable(void);
KORVO_SOCIAL_EXPORT void _gameCenterAuthenticateLocalPlayer(void);
KORVO_SOCIAL_EXPORT bool _gameCenterIsPlayerAuthenticated(void);
KORVO_SOCIAL_EXPORT char* _gameCenterPlayerAlias(void);
KORVO_SOCIAL_EXPORT char* _gameCenterPlayerIdentifier(void);
KORVO_SOCIAL_EXPORT bool _gameCenterIsUnderage(void);
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveFriends(void);
KORVO_SOCIAL_EXPORT void _gameCenterLoadPlayerData(const char* playerIDs);
KORVO_SOCIAL_EXPORT void _gameCenterLoadLeaderboardCategoryTitles(void);
// The score travels as a 64-bit integer, so values beyond the 32-bit range reach the kit
// unchanged.
KORVO_SOCIAL_EXPORT void _gameCenterReportScore(int64_t score, const char* category);
KORVO_SOCIAL_EXPORT void _gameCenterShowLeaderboardWithTimeScope(int timeScope);
KORVO_SOCIAL_EXPORT void _gameCenterShowLeaderboardWithTimeScopeAndCategoryId(int timeScope, const char* category);
// The ForCategory variant differs only by naming the leaderboard.
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveScores(bool friendsOnly, int timeScope, int start, int end);
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveScoresForCategory(bool friendsOnly, int timeScope, int start, int end, const char* category);
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveScoresForPlayerId(const char* playerID);
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveScoresForPlayerIdAndCategory(const char* playerID, const char* category);
KORVO_SOCIAL_EXPORT void _gameCenterReportAchievement(const char* identifier, float percent);
KORVO_SOCIAL_EXPORT void _gameCenterGetAchievements(void);
KORVO_SOCIAL_EXPORT void _gameCenterResetAchievements(void);
KORVO_SOCIAL_EXPORT void _gameCenterShowAchievements(void);
KORVO_SOCIAL_EXPORT void _gameCenterRetrieveAchievementMetadata(void);
// The Filters forms add player group, attributes and one string of players to invite on top of the
// minimum and maximum counts.
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerShowMatchmakerWithMinMaxPlayers(int minPlayers, int maxPlayers);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerShowMatchmakerWithFilters(int minPlayers, int maxPlayers, int playerGroup, int playerAttributes, const char* playersToInvite);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerShowFriendRequestController(void);
// The string forms carry the parameter as a C string, which ends at its first zero byte.
KORVO_SOCIAL_EXPORT bool _gameCenterMultiplayerSendMessageToAllPeers(const char* gameObject, const char* method, const char* parameter, bool reliably);
KORVO_SOCIAL_EXPORT bool _gameCenterMultiplayerSendMessageToPeers(const char* playerIDs, const char* gameObject, const char* method, const char* parameter, bool reliably);
// The raw forms take a byte pointer with an explicit int length, so the payload may contain zero
// bytes.
KORVO_SOCIAL_EXPORT bool _gameCenterMultiplayerSendRawMessageToAllPeers(const char* gameObject, const char* method, const uint8_t* bytes, int length, bool reliably);
KORVO_SOCIAL_EXPORT bool _gameCenterMultiplayerSendRawMessageToPeers(const char* playerIDs, const char* gameObject, const char* method, const uint8_t* bytes, int length, bool reliably);
KORVO_SOCIAL_EXPORT char* _gameCenterGetAllConnectedPlayerIds(void);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerDisconnectFromMatch(void);
KORVO_SOCIAL_EXPORT bool _gameCenterMultiplayerIsVOIPAllowed(void);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerEnableVoiceChat(bool enabled);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerCloseAllOpenVoiceChats(void);
// Each per-channel setting names its channel by a string, next to one bool or float value.
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerAddAndStartVoiceChatChannel(const char* channel);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerStartVoiceChat(const char* channel, bool start);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerEnableMicrophone(const char* channel, bool enabled);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerSetVolume(const char* channel, float volume);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerSetMute(const char* channel, bool mute);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerReceiveUpdates(const char* channel, bool receive);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerFindMatchProgrammaticallyWithMinMaxPlayers(int minPlayers, int maxPlayers);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerFindMatchProgrammaticallyWithFilters(int minPlayers, int maxPlayers, int playerGroup, int playerAttributes, const char* playersToInvite);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerCancelProgrammaticMatchRequest(void);
KORVO_SOCIAL_EXPORT void _gameCenterMultiplayerFindAllActivity(void);
KORVO_SOCIAL_EXPORT void _facebookInit(const char* applicationID);
KORVO_SOCIAL_EXPORT bool _facebookIsLoggedIn(void);
KORVO_SOCIAL_EXPORT char* _facebookGetFacebookAccessToken(void);
KORVO_SOCIAL_EXPORT void _facebookLogin(void);
KORVO_SOCIAL_EXPORT void _facebookLoginWithRequestedPermissions(const char* permissions);
KORVO_SOCIAL_EXPORT void _facebookLogout(void);
KORVO_SOCIAL_EXPORT void _facebookGetLoggedinUsersName(void);
KORVO_SOCIAL_EXPORT void _facebookPostMessage(const char* message);
KORVO_SOCIAL_EXPORT void _facebookPostMessageWithLink(const char* message, const char* link, const char* linkName);
// The post entries grow by adding arguments: message, then link and link name, then an image link
// and caption.
KORVO_SOCIAL_EXPORT void _facebookPostMessageWithLinkAndLinkToImage(const char* message, const char* link, const char* linkName, const char* linkToImage, const char* caption);
KORVO_SOCIAL_EXPORT void _facebookPostImage(const char* path, const char* caption);
KORVO_SOCIAL_EXPORT void _facebookGetFriends(void);
KORVO_SOCIAL_EXPORT void _facebookShowPostMessageDialog(void);
KORVO_SOCIAL_EXPORT void _facebookShowPostMessageDialogWithMessage(const char* message);
KORVO_SOCIAL_EXPORT void _facebookShowPostMessageDialogWithOptions(const char* link, const char* linkName, const char* linkToImage, const char* caption);
KORVO_SOCIAL_EXPORT void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parameters);
}
