// The native functions that scripts call by platform invoke
// ([DllImport("__Internal")]): the social plug-ins' Game Center, Facebook and
// Twitter bindings and the augmented-reality kit's engine wrapper. The
// runtime binds each to the symbol of its name that the player executable
// exports. The Game Center and Facebook entries are the social kit's
// (Platform/Social/SocialEntryPoints.h). The kits behind the others are not
// part of this player yet: each function reports once that its kit is absent
// and answers a neutral value (false, 0, an empty string). Arguments are
// never logged: some carry credentials. Generated from the symbol list; keep
// the order.
#include "Runtime/ExportGenerated/PlatformInvokeSymbols.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Social/SocialEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

const char* const kTwitterKit = "Twitter";
const char* const kARKit = "augmented-reality";

// Scripts may call from any thread; each symbol reports once.
void ReportKitAbsent(const char* kit, const char* symbol) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!reported.insert(symbol).second) return;
  }
  ReportLogMessageString(std::string("The ") + kit + " kit is not present in this player: " + symbol +
                             " does nothing.",
                         0, "Runtime/ExportGenerated/PlatformInvokeSymbols", __LINE__, kLog);
}

// The runtime frees a returned string with the C library's free.
char* NeutralString() { return static_cast<char*>(std::calloc(1, 1)); }

}  // namespace

extern "C" {

// Twitter.
KORVO_EXPORT void _twitterInit(const char* /*consumerKey*/, const char* /*consumerSecret*/) {
  ReportKitAbsent(kTwitterKit, "_twitterInit");
}
KORVO_EXPORT bool _twitterIsLoggedIn(void) {
  ReportKitAbsent(kTwitterKit, "_twitterIsLoggedIn");
  return false;
}
KORVO_EXPORT char* _twitterLoggedInUsername(void) {
  ReportKitAbsent(kTwitterKit, "_twitterLoggedInUsername");
  return NeutralString();
}
KORVO_EXPORT void _twitterLogin(const char* /*username*/, const char* /*password*/) {
  ReportKitAbsent(kTwitterKit, "_twitterLogin");
}
KORVO_EXPORT void _twitterShowOauthLoginDialog(void) {
  ReportKitAbsent(kTwitterKit, "_twitterShowOauthLoginDialog");
}
KORVO_EXPORT void _twitterLogout(void) {
  ReportKitAbsent(kTwitterKit, "_twitterLogout");
}
KORVO_EXPORT void _twitterPostStatusUpdate(const char* /*status*/) {
  ReportKitAbsent(kTwitterKit, "_twitterPostStatusUpdate");
}
KORVO_EXPORT void _twitterGetHomeTimeline(void) {
  ReportKitAbsent(kTwitterKit, "_twitterGetHomeTimeline");
}

// AR.
KORVO_EXPORT int cameraDeviceSetFlashTorchMode(int /*on*/) {
  ReportKitAbsent(kARKit, "cameraDeviceSetFlashTorchMode");
  return 0;
}
KORVO_EXPORT int cameraDeviceStartAutoFocus(void) {
  ReportKitAbsent(kARKit, "cameraDeviceStartAutoFocus");
  return 0;
}
KORVO_EXPORT int cameraDeviceStopAutoFocus(void) {
  ReportKitAbsent(kARKit, "cameraDeviceStopAutoFocus");
  return 0;
}
KORVO_EXPORT int cameraDeviceSetAutoFocusMode(int /*mode*/) {
  ReportKitAbsent(kARKit, "cameraDeviceSetAutoFocusMode");
  return 0;
}
KORVO_EXPORT void qcarSetFrameFormat(int /*format*/, int /*enabled*/) {
  ReportKitAbsent(kARKit, "qcarSetFrameFormat");
}
KORVO_EXPORT int getInitErrorCode(void) {
  ReportKitAbsent(kARKit, "getInitErrorCode");
  return 0;
}
KORVO_EXPORT int isRendererDirty(void) {
  ReportKitAbsent(kARKit, "isRendererDirty");
  return 0;
}
KORVO_EXPORT int qcarSetHint(int /*hint*/, int /*value*/) {
  ReportKitAbsent(kARKit, "qcarSetHint");
  return 0;
}
KORVO_EXPORT int qcarGetBitsPerPixel(int /*format*/) {
  ReportKitAbsent(kARKit, "qcarGetBitsPerPixel");
  return 0;
}
KORVO_EXPORT int qcarGetBufferSize(int /*width*/, int /*height*/, int /*format*/) {
  ReportKitAbsent(kARKit, "qcarGetBufferSize");
  return 0;
}
KORVO_EXPORT int qcarRequiresAlpha(void) {
  ReportKitAbsent(kARKit, "qcarRequiresAlpha");
  return 0;
}
KORVO_EXPORT int cameraDeviceInitCamera(void) {
  ReportKitAbsent(kARKit, "cameraDeviceInitCamera");
  return 0;
}
KORVO_EXPORT int cameraDeviceDeinitCamera(void) {
  ReportKitAbsent(kARKit, "cameraDeviceDeinitCamera");
  return 0;
}
KORVO_EXPORT int cameraDeviceStartCamera(void) {
  ReportKitAbsent(kARKit, "cameraDeviceStartCamera");
  return 0;
}
KORVO_EXPORT int cameraDeviceStopCamera(void) {
  ReportKitAbsent(kARKit, "cameraDeviceStopCamera");
  return 0;
}
KORVO_EXPORT int cameraDeviceGetNumVideoModes(void) {
  ReportKitAbsent(kARKit, "cameraDeviceGetNumVideoModes");
  return 0;
}
KORVO_EXPORT void cameraDeviceGetVideoMode(int /*index*/, void* /*videoMode*/) {
  ReportKitAbsent(kARKit, "cameraDeviceGetVideoMode");
}
KORVO_EXPORT int cameraDeviceSelectVideoMode(int /*index*/) {
  ReportKitAbsent(kARKit, "cameraDeviceSelectVideoMode");
  return 0;
}
KORVO_EXPORT int startTracker(void) {
  ReportKitAbsent(kARKit, "startTracker");
  return 0;
}
KORVO_EXPORT int stopTracker(void) {
  ReportKitAbsent(kARKit, "stopTracker");
  return 0;
}
KORVO_EXPORT void updateQCAR(void* /*imageHeaders*/, int /*imageHeaderCount*/, void* /*trackables*/, int /*bindVideoBackground*/, int /*screenOrientation*/) {
  ReportKitAbsent(kARKit, "updateQCAR");
}
KORVO_EXPORT int getNumTrackables(void) {
  ReportKitAbsent(kARKit, "getNumTrackables");
  return 0;
}
KORVO_EXPORT void getProjectionGL(float /*nearPlane*/, float /*farPlane*/, void* /*matrix*/, int /*screenOrientation*/) {
  ReportKitAbsent(kARKit, "getProjectionGL");
}
KORVO_EXPORT int trackableGetId(const char* /*trackableName*/) {
  ReportKitAbsent(kARKit, "trackableGetId");
  return 0;
}
KORVO_EXPORT int getNumVirtualButtons(const char* /*trackableName*/) {
  ReportKitAbsent(kARKit, "getNumVirtualButtons");
  return 0;
}
KORVO_EXPORT int virtualButtonGetId(const char* /*trackableName*/, const char* /*buttonName*/) {
  ReportKitAbsent(kARKit, "virtualButtonGetId");
  return 0;
}
KORVO_EXPORT int createVirtualButton(const char* /*trackableName*/, const char* /*buttonName*/, void* /*area*/) {
  ReportKitAbsent(kARKit, "createVirtualButton");
  return 0;
}
KORVO_EXPORT int destroyVirtualButton(const char* /*trackableName*/, const char* /*buttonName*/) {
  ReportKitAbsent(kARKit, "destroyVirtualButton");
  return 0;
}
KORVO_EXPORT void rendererSetVideoBackgroundCfg(void* /*config*/) {
  ReportKitAbsent(kARKit, "rendererSetVideoBackgroundCfg");
}
KORVO_EXPORT void rendererGetVideoBackgroundCfg(void* /*config*/) {
  ReportKitAbsent(kARKit, "rendererGetVideoBackgroundCfg");
}
KORVO_EXPORT void setKorvoVersionNative(int /*major*/, int /*minor*/, int /*change*/) {
  ReportKitAbsent(kARKit, "setKorvoVersionNative");
}
KORVO_EXPORT int virtualButtonSetEnabled(const char* /*trackableName*/, const char* /*buttonName*/, int /*enabled*/) {
  ReportKitAbsent(kARKit, "virtualButtonSetEnabled");
  return 0;
}
KORVO_EXPORT int virtualButtonIsEnabled(const char* /*trackableName*/, const char* /*buttonName*/) {
  ReportKitAbsent(kARKit, "virtualButtonIsEnabled");
  return 0;
}
KORVO_EXPORT int virtualButtonSetSensitivity(const char* /*trackableName*/, const char* /*buttonName*/, int /*sensitivity*/) {
  ReportKitAbsent(kARKit, "virtualButtonSetSensitivity");
  return 0;
}
KORVO_EXPORT int virtualButtonSetAreaRectangle(const char* /*trackableName*/, const char* /*buttonName*/, void* /*area*/) {
  ReportKitAbsent(kARKit, "virtualButtonSetAreaRectangle");
  return 0;
}

}  // extern "C"

const std::vector<PlatformInvokeSymbol>& GetPlatformInvokeSymbols() {
  static const std::vector<PlatformInvokeSymbol> symbols = {
      {"_gameCenterIsGameCenterAvailable", reinterpret_cast<void*>(&_gameCenterIsGameCenterAvailable)},
      {"_gameCenterAuthenticateLocalPlayer", reinterpret_cast<void*>(&_gameCenterAuthenticateLocalPlayer)},
      {"_gameCenterIsPlayerAuthenticated", reinterpret_cast<void*>(&_gameCenterIsPlayerAuthenticated)},
      {"_gameCenterPlayerAlias", reinterpret_cast<void*>(&_gameCenterPlayerAlias)},
      {"_gameCenterPlayerIdentifier", reinterpret_cast<void*>(&_gameCenterPlayerIdentifier)},
      {"_gameCenterIsUnderage", reinterpret_cast<void*>(&_gameCenterIsUnderage)},
      {"_gameCenterRetrieveFriends", reinterpret_cast<void*>(&_gameCenterRetrieveFriends)},
      {"_gameCenterLoadPlayerData", reinterpret_cast<void*>(&_gameCenterLoadPlayerData)},
      {"_gameCenterLoadLeaderboardCategoryTitles", reinterpret_cast<void*>(&_gameCenterLoadLeaderboardCategoryTitles)},
      {"_gameCenterReportScore", reinterpret_cast<void*>(&_gameCenterReportScore)},
      {"_gameCenterShowLeaderboardWithTimeScope", reinterpret_cast<void*>(&_gameCenterShowLeaderboardWithTimeScope)},
      {"_gameCenterShowLeaderboardWithTimeScopeAndCategoryId", reinterpret_cast<void*>(&_gameCenterShowLeaderboardWithTimeScopeAndCategoryId)},
      {"_gameCenterRetrieveScores", reinterpret_cast<void*>(&_gameCenterRetrieveScores)},
      {"_gameCenterRetrieveScoresForCategory", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForCategory)},
      {"_gameCenterRetrieveScoresForPlayerId", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForPlayerId)},
      {"_gameCenterRetrieveScoresForPlayerIdAndCategory", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForPlayerIdAndCategory)},
      {"_gameCenterReportAchievement", reinterpret_cast<void*>(&_gameCenterReportAchievement)},
      {"_gameCenterGetAchievements", reinterpret_cast<void*>(&_gameCenterGetAchievements)},
      {"_gameCenterResetAchievements", reinterpret_cast<void*>(&_gameCenterResetAchievements)},
      {"_gameCenterShowAchievements", reinterpret_cast<void*>(&_gameCenterShowAchievements)},
      {"_gameCenterRetrieveAchievementMetadata", reinterpret_cast<void*>(&_gameCenterRetrieveAchievementMetadata)},
      {"_gameCenterMultiplayerShowMatchmakerWithMinMaxPlayers", reinterpret_cast<void*>(&_gameCenterMultiplayerShowMatchmakerWithMinMaxPlayers)},
      {"_gameCenterMultiplayerShowMatchmakerWithFilters", reinterpret_cast<void*>(&_gameCenterMultiplayerShowMatchmakerWithFilters)},
      {"_gameCenterMultiplayerShowFriendRequestController", reinterpret_cast<void*>(&_gameCenterMultiplayerShowFriendRequestController)},
      {"_gameCenterMultiplayerSendMessageToAllPeers", reinterpret_cast<void*>(&_gameCenterMultiplayerSendMessageToAllPeers)},
      {"_gameCenterMultiplayerSendMessageToPeers", reinterpret_cast<void*>(&_gameCenterMultiplayerSendMessageToPeers)},
      {"_gameCenterMultiplayerSendRawMessageToAllPeers", reinterpret_cast<void*>(&_gameCenterMultiplayerSendRawMessageToAllPeers)},
      {"_gameCenterMultiplayerSendRawMessageToPeers", reinterpret_cast<void*>(&_gameCenterMultiplayerSendRawMessageToPeers)},
      {"_gameCenterGetAllConnectedPlayerIds", reinterpret_cast<void*>(&_gameCenterGetAllConnectedPlayerIds)},
      {"_gameCenterMultiplayerDisconnectFromMatch", reinterpret_cast<void*>(&_gameCenterMultiplayerDisconnectFromMatch)},
      {"_gameCenterMultiplayerIsVOIPAllowed", reinterpret_cast<void*>(&_gameCenterMultiplayerIsVOIPAllowed)},
      {"_gameCenterMultiplayerEnableVoiceChat", reinterpret_cast<void*>(&_gameCenterMultiplayerEnableVoiceChat)},
      {"_gameCenterMultiplayerCloseAllOpenVoiceChats", reinterpret_cast<void*>(&_gameCenterMultiplayerCloseAllOpenVoiceChats)},
      {"_gameCenterMultiplayerAddAndStartVoiceChatChannel", reinterpret_cast<void*>(&_gameCenterMultiplayerAddAndStartVoiceChatChannel)},
      {"_gameCenterMultiplayerStartVoiceChat", reinterpret_cast<void*>(&_gameCenterMultiplayerStartVoiceChat)},
      {"_gameCenterMultiplayerEnableMicrophone", reinterpret_cast<void*>(&_gameCenterMultiplayerEnableMicrophone)},
      {"_gameCenterMultiplayerSetVolume", reinterpret_cast<void*>(&_gameCenterMultiplayerSetVolume)},
      {"_gameCenterMultiplayerSetMute", reinterpret_cast<void*>(&_gameCenterMultiplayerSetMute)},
      {"_gameCenterMultiplayerReceiveUpdates", reinterpret_cast<void*>(&_gameCenterMultiplayerReceiveUpdates)},
      {"_gameCenterMultiplayerFindMatchProgrammaticallyWithMinMaxPlayers", reinterpret_cast<void*>(&_gameCenterMultiplayerFindMatchProgrammaticallyWithMinMaxPlayers)},
      {"_gameCenterMultiplayerFindMatchProgrammaticallyWithFilters", reinterpret_cast<void*>(&_gameCenterMultiplayerFindMatchProgrammaticallyWithFilters)},
      {"_gameCenterMultiplayerCancelProgrammaticMatchRequest", reinterpret_cast<void*>(&_gameCenterMultiplayerCancelProgrammaticMatchRequest)},
      {"_gameCenterMultiplayerFindAllActivity", reinterpret_cast<void*>(&_gameCenterMultiplayerFindAllActivity)},
      {"_facebookInit", reinterpret_cast<void*>(&_facebookInit)},
      {"_facebookIsLoggedIn", reinterpret_cast<void*>(&_facebookIsLoggedIn)},
      {"_facebookGetFacebookAccessToken", reinterpret_cast<void*>(&_facebookGetFacebookAccessToken)},
      {"_facebookLogin", reinterpret_cast<void*>(&_facebookLogin)},
      {"_facebookLoginWithRequestedPermissions", reinterpret_cast<void*>(&_facebookLoginWithRequestedPermissions)},
      {"_facebookLogout", reinterpret_cast<void*>(&_facebookLogout)},
      {"_facebookGetLoggedinUsersName", reinterpret_cast<void*>(&_facebookGetLoggedinUsersName)},
      {"_facebookPostMessage", reinterpret_cast<void*>(&_facebookPostMessage)},
      {"_facebookPostMessageWithLink", reinterpret_cast<void*>(&_facebookPostMessageWithLink)},
      {"_facebookPostMessageWithLinkAndLinkToImage", reinterpret_cast<void*>(&_facebookPostMessageWithLinkAndLinkToImage)},
      {"_facebookPostImage", reinterpret_cast<void*>(&_facebookPostImage)},
      {"_facebookGetFriends", reinterpret_cast<void*>(&_facebookGetFriends)},
      {"_facebookShowPostMessageDialog", reinterpret_cast<void*>(&_facebookShowPostMessageDialog)},
      {"_facebookShowPostMessageDialogWithMessage", reinterpret_cast<void*>(&_facebookShowPostMessageDialogWithMessage)},
      {"_facebookShowPostMessageDialogWithOptions", reinterpret_cast<void*>(&_facebookShowPostMessageDialogWithOptions)},
      {"_facebookGraphRequest", reinterpret_cast<void*>(&_facebookGraphRequest)},
      {"_twitterInit", reinterpret_cast<void*>(&_twitterInit)},
      {"_twitterIsLoggedIn", reinterpret_cast<void*>(&_twitterIsLoggedIn)},
      {"_twitterLoggedInUsername", reinterpret_cast<void*>(&_twitterLoggedInUsername)},
      {"_twitterLogin", reinterpret_cast<void*>(&_twitterLogin)},
      {"_twitterShowOauthLoginDialog", reinterpret_cast<void*>(&_twitterShowOauthLoginDialog)},
      {"_twitterLogout", reinterpret_cast<void*>(&_twitterLogout)},
      {"_twitterPostStatusUpdate", reinterpret_cast<void*>(&_twitterPostStatusUpdate)},
      {"_twitterGetHomeTimeline", reinterpret_cast<void*>(&_twitterGetHomeTimeline)},
      {"cameraDeviceSetFlashTorchMode", reinterpret_cast<void*>(&cameraDeviceSetFlashTorchMode)},
      {"cameraDeviceStartAutoFocus", reinterpret_cast<void*>(&cameraDeviceStartAutoFocus)},
      {"cameraDeviceStopAutoFocus", reinterpret_cast<void*>(&cameraDeviceStopAutoFocus)},
      {"cameraDeviceSetAutoFocusMode", reinterpret_cast<void*>(&cameraDeviceSetAutoFocusMode)},
      {"qcarSetFrameFormat", reinterpret_cast<void*>(&qcarSetFrameFormat)},
      {"getInitErrorCode", reinterpret_cast<void*>(&getInitErrorCode)},
      {"isRendererDirty", reinterpret_cast<void*>(&isRendererDirty)},
      {"qcarSetHint", reinterpret_cast<void*>(&qcarSetHint)},
      {"qcarGetBitsPerPixel", reinterpret_cast<void*>(&qcarGetBitsPerPixel)},
      {"qcarGetBufferSize", reinterpret_cast<void*>(&qcarGetBufferSize)},
      {"qcarRequiresAlpha", reinterpret_cast<void*>(&qcarRequiresAlpha)},
      {"cameraDeviceInitCamera", reinterpret_cast<void*>(&cameraDeviceInitCamera)},
      {"cameraDeviceDeinitCamera", reinterpret_cast<void*>(&cameraDeviceDeinitCamera)},
      {"cameraDeviceStartCamera", reinterpret_cast<void*>(&cameraDeviceStartCamera)},
      {"cameraDeviceStopCamera", reinterpret_cast<void*>(&cameraDeviceStopCamera)},
      {"cameraDeviceGetNumVideoModes", reinterpret_cast<void*>(&cameraDeviceGetNumVideoModes)},
      {"cameraDeviceGetVideoMode", reinterpret_cast<void*>(&cameraDeviceGetVideoMode)},
      {"cameraDeviceSelectVideoMode", reinterpret_cast<void*>(&cameraDeviceSelectVideoMode)},
      {"startTracker", reinterpret_cast<void*>(&startTracker)},
      {"stopTracker", reinterpret_cast<void*>(&stopTracker)},
      {"updateQCAR", reinterpret_cast<void*>(&updateQCAR)},
      {"getNumTrackables", reinterpret_cast<void*>(&getNumTrackables)},
      {"getProjectionGL", reinterpret_cast<void*>(&getProjectionGL)},
      {"trackableGetId", reinterpret_cast<void*>(&trackableGetId)},
      {"getNumVirtualButtons", reinterpret_cast<void*>(&getNumVirtualButtons)},
      {"virtualButtonGetId", reinterpret_cast<void*>(&virtualButtonGetId)},
      {"createVirtualButton", reinterpret_cast<void*>(&createVirtualButton)},
      {"destroyVirtualButton", reinterpret_cast<void*>(&destroyVirtualButton)},
      {"rendererSetVideoBackgroundCfg", reinterpret_cast<void*>(&rendererSetVideoBackgroundCfg)},
      {"rendererGetVideoBackgroundCfg", reinterpret_cast<void*>(&rendererGetVideoBackgroundCfg)},
      {"setKorvoVersionNative", reinterpret_cast<void*>(&setKorvoVersionNative)},
      {"virtualButtonSetEnabled", reinterpret_cast<void*>(&virtualButtonSetEnabled)},
      {"virtualButtonIsEnabled", reinterpret_cast<void*>(&virtualButtonIsEnabled)},
      {"virtualButtonSetSensitivity", reinterpret_cast<void*>(&virtualButtonSetSensitivity)},
      {"virtualButtonSetAreaRectangle", reinterpret_cast<void*>(&virtualButtonSetAreaRectangle)},
  };
  return symbols;
}
