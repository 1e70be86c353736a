// The native functions that scripts call by platform invoke
// ([DllImport("__Internal")]): the social plug-ins' Game Center, Facebook and
// Twitter bindings and the augmented-reality kit's engine wrapper. The
// runtime binds each to the symbol of its name that the player executable
// exports. The Game Center and Facebook entries are the social kit's
// (Platform/Social/SocialEntryPoints.h), the AR entries the simulated AR
// kit's (Platform/ARKit) while its wrapper is installed. The other kits are
// not part of this player: each such function reports once that its kit is
// absent and answers a neutral value (false, 0, an empty string). Arguments
// are never logged: some carry credentials. Generated from the symbol list;
// keep the order.
#include "Runtime/ExportGenerated/PlatformInvokeSymbols.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/ARKit/QCARKorvoPlayer.h"
#include "Platform/ARKit/SimulatedARKit.h"
#include "Platform/Social/SocialEntryPoints.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Kit names only fill the absence message; every Twitter entry point reports under this one.
const char* const kTwitterKit = "Twitter";
// Every AR entry point that finds no kit reports under this name.
const char* const kARKit = "augmented-reality";

// Scripts may call from any thread; each symbol reports once.
void ReportKitAbsent(const char* kit, const char* symbol) {
  // Function-local statics are initialised once even when first callers race, so all threads share
  // this one mutex and this one set of already-reported symbol names.
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // insert answers false in second for a name already in the set, so only the first call per
    // symbol goes on to log; the lock guards just the set and is released before the message is
    // written.
    if (!reported.insert(symbol).second) return;
  }
  // The message carries only the kit and symbol names; no argument value ever reaches the log.
  ReportLogMessageString(std::string("The ") + kit + " kit is not present in this player: " + symbol +
                             " does nothing.",
                         0, "Runtime/ExportGenerated/PlatformInvokeSymbols", __LINE__, kLog);
}

// The runtime frees a returned string with the C library's free.
char* NeutralString() { return static_cast<char*>(std::calloc(1, 1)); }

// The AR kit of the installed wrapper, or null after reporting it absent.
arkit::SimulatedARKit* ARKitOrReport(const char* symbol) {
  // The kit is fetched from the wrapper on every call rather than cached, so each entry point sees
  // whatever kit the wrapper holds at that moment.
  arkit::SimulatedARKit* kit = QCARKorvoPlayer::getInstance().GetSimulatedKit();
  // Absence is reported under the calling symbol's own name, so each AR entry point logs at most
  // once.
  if (!kit) ReportKitAbsent(kARKit, symbol);
  return kit;
}

// A script's name argument, cut at the kit's bound.
std::string ARName(const char* name) {
  // A null name becomes the empty string, since std::string's const char* constructor must not be
  // given null.
  if (!name) return std::string();
  // strnlen stops after kMaxTrackableNameLength + 1 bytes, so an unterminated buffer is never read
  // past that point; an overlong name keeps one character beyond the bound (with a bound of 64, a
  // 100-character name becomes 65 characters), so it stays longer than any name within the bound.
  return std::string(name, strnlen(name, arkit::kMaxTrackableNameLength + 1));
}

// A camera picture request as the scripts lay it out.
struct ARImageHeader {
  // width and height are written back only for headers whose format is enabled, and then always
  // equal bufferWidth and bufferHeight.
  int width;
  int height;
  // Bytes per row, computed as width times the format's bits per pixel divided by 8.
  int stride;
  // The dimensions the script allocated data for; updateQCAR compares them with the current video
  // mode to choose between reading a picture and asking for a reallocation.
  int bufferWidth;
  int bufferHeight;
  // The frame format code handed to the kit's IsFrameFormatEnabled, BitsPerPixel and BufferSize.
  int format;
  // Set to 1 when the buffer does not fit the current video mode; the header then carries the size
  // the script should allocate.
  int reallocate;
  // Set to 1 only when ReadPicture filled data during this update; both flags are cleared first on
  // every visited header.
  int updated;
  // The script's buffer; it is only ever written through ReadPicture and never freed or replaced
  // here.
  uint8_t* data;
};
// No more than this many headers are visited per update, whatever imageHeaderCount says.
constexpr int kMaxARImageHeaders = 8;

// The video background: the camera picture into the scripts' texture (by
// instance id), when it is a readable RGB texture of the video mode's size;
// texture rows run bottom up, the picture's top down.
void BindVideoBackground(arkit::SimulatedARKit& kit, int textureID) {
  // An id of 0 means no texture and skips the lookup; a nonzero id whose object is gone or is not
  // a Texture2D also ends the call without a message.
  Object* object = textureID != 0 ? IDToPointer(textureID) : nullptr;
  if (!object || !object->IsDerivedFrom(ClassID(Texture2D))) return;
  Texture2D& texture = *static_cast<Texture2D*>(object);
  const arkit::VideoMode& mode = kit.CurrentVideoMode();
  // The copy below writes three bytes per pixel over exactly mode.width by mode.height pixels, so
  // any other format, any other size or a texture without CPU-side pixel data is left untouched.
  if (texture.GetTextureFormat() != kTexFormatRGB24 || !texture.IsReadable() || !texture.GetRawImageData() ||
      texture.GetDataWidth() != mode.width || texture.GetDataHeight() != mode.height)
    return;
  // Bytes per RGB row at three bytes per pixel: 640 pixels wide gives 1920 bytes.
  const size_t row = static_cast<size_t>(mode.width) * 3;
  // Static so its storage persists between frames; resize reallocates only when a larger video
  // mode needs more room.
  static std::vector<uint8_t> picture;
  picture.resize(row * static_cast<size_t>(mode.height));
  // When the kit cannot produce the picture, the texture keeps its previous pixels and Apply is
  // not called.
  if (!kit.ReadPicture(mode.width, mode.height, arkit::kFormatRGB888, picture.data(), picture.size())) return;
  uint8_t* pixels = texture.GetRawImageData();
  // Picture row y lands in texture row height - 1 - y: with a height of 480, picture row 0 becomes
  // texture row 479 and picture row 479 becomes row 0.
  for (int y = 0; y < mode.height; ++y)
    std::memcpy(pixels + row * static_cast<size_t>(mode.height - 1 - y), picture.data() + row * static_cast<size_t>(y), row);
  // Applies the CPU-side pixels just written so the change reaches the texture the scripts render
  // with.
  texture.Apply(false, false);
}

}  // namespace

extern "C" {

// Twitter.
KORVO_EXPORT void _twitterInit(const char* /*consumerKey*/, const char* /*consumerSecret*/) {
  // Key and secret are neither read nor stored; only the symbol name is reported.
  ReportKitAbsent(kTwitterKit, "_twitterInit");
}
KORVO_EXPORT bool _twitterIsLoggedIn(void) {
  ReportKitAbsent(kTwitterKit, "_twitterIsLoggedIn");
  // Answers false, so scripts see no logged-in user.
  return false;
}
KORVO_EXPORT char* _twitterLoggedInUsername(void) {
  ReportKitAbsent(kTwitterKit, "_twitterLoggedInUsername");
  // An empty heap string rather than null, because the runtime frees whatever string comes back.
  return NeutralString();
}
KORVO_EXPORT void _twitterLogin(const char* /*username*/, const char* /*password*/) {
  // Username and password are dropped unread and never logged.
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

// AR: the kit behind the installed wrapper (Platform/ARKit), absent with
// the null wrapper. Names and areas from scripts are bounded C strings.
KORVO_EXPORT int cameraDeviceSetFlashTorchMode(int on) {
  // Like every AR entry point below, the answer without a kit is a neutral value, here 0, which a
  // script cannot tell apart from the kit returning 0; on is folded to a bool first.
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceSetFlashTorchMode");
  return kit ? kit->SetFlashTorchMode(on != 0) : 0;
}
KORVO_EXPORT int cameraDeviceStartAutoFocus(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceStartAutoFocus");
  return kit ? kit->StartAutoFocus() : 0;
}
KORVO_EXPORT int cameraDeviceStopAutoFocus(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceStopAutoFocus");
  return kit ? kit->StopAutoFocus() : 0;
}
KORVO_EXPORT int cameraDeviceSetAutoFocusMode(int mode) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceSetAutoFocusMode");
  return kit ? kit->SetAutoFocusMode(mode) : 0;
}
KORVO_EXPORT void qcarSetFrameFormat(int format, int enabled) {
  // There is no result to return, so without a kit the call only reports.
  if (arkit::SimulatedARKit* kit = ARKitOrReport("qcarSetFrameFormat")) kit->SetFrameFormat(format, enabled != 0);
}
KORVO_EXPORT int getInitErrorCode(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("getInitErrorCode");
  return kit ? kit->GetInitErrorCode() : 0;
}
KORVO_EXPORT int isRendererDirty(void) {
  // The simulated picture is redrawn every frame.
  return ARKitOrReport("isRendererDirty") ? 1 : 0;
}
KORVO_EXPORT int qcarSetHint(int hint, int value) {
  arkit::SimulatedARKit* kit = ARKitOrReport("qcarSetHint");
  return kit ? kit->SetHint(hint, value) : 0;
}
KORVO_EXPORT int qcarGetBitsPerPixel(int format) {
  // BitsPerPixel is static and needs no kit instance, yet an installed kit is still required:
  // without one the call reports and answers 0.
  return ARKitOrReport("qcarGetBitsPerPixel") ? arkit::SimulatedARKit::BitsPerPixel(format) : 0;
}
KORVO_EXPORT int qcarGetBufferSize(int width, int height, int format) {
  // The static BufferSize is narrowed to int for the script; updateQCAR sizes its reads with the
  // same helper, so the script and the update agree on byte counts.
  return ARKitOrReport("qcarGetBufferSize") ? static_cast<int>(arkit::SimulatedARKit::BufferSize(width, height, format)) : 0;
}
KORVO_EXPORT int qcarRequiresAlpha(void) {
  // The lookup exists only so that a missing kit is reported; the answer is 0 with or without a
  // kit.
  ARKitOrReport("qcarRequiresAlpha");
  return 0;
}
KORVO_EXPORT int cameraDeviceInitCamera(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceInitCamera");
  return kit ? kit->InitCamera() : 0;
}
KORVO_EXPORT int cameraDeviceDeinitCamera(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceDeinitCamera");
  return kit ? kit->DeinitCamera() : 0;
}
KORVO_EXPORT int cameraDeviceStartCamera(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceStartCamera");
  return kit ? kit->StartCamera() : 0;
}
KORVO_EXPORT int cameraDeviceStopCamera(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceStopCamera");
  return kit ? kit->StopCamera() : 0;
}
KORVO_EXPORT int cameraDeviceGetNumVideoModes(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceGetNumVideoModes");
  return kit ? kit->GetNumVideoModes() : 0;
}
KORVO_EXPORT void cameraDeviceGetVideoMode(int index, void* videoMode) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceGetVideoMode");
  arkit::VideoMode mode;
  // The mode is copied out only when the kit fills it for this index; with an unknown index or a
  // null buffer the script's memory is left as it was. The buffer must share VideoMode's layout
  // and be at least its size.
  if (kit && videoMode && kit->GetVideoMode(index, mode)) std::memcpy(videoMode, &mode, sizeof mode);
}
KORVO_EXPORT int cameraDeviceSelectVideoMode(int index) {
  arkit::SimulatedARKit* kit = ARKitOrReport("cameraDeviceSelectVideoMode");
  // Changes CurrentVideoMode, the size that updateQCAR and BindVideoBackground check buffers and
  // textures against.
  return kit ? kit->SelectVideoMode(index) : 0;
}
KORVO_EXPORT int startTracker(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("startTracker");
  return kit ? kit->StartTracker() : 0;
}
KORVO_EXPORT int stopTracker(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("stopTracker");
  return kit ? kit->StopTracker() : 0;
}
// bindVideoBackground: the instance id of the texture that receives the
// camera picture (0: none).
KORVO_EXPORT void updateQCAR(void* imageHeaders, int imageHeaderCount, void* trackables, int bindVideoBackground,
                             int /*screenOrientation*/) {
  // Without a kit nothing is written at all, not even the header flags.
  arkit::SimulatedARKit* kit = ARKitOrReport("updateQCAR");
  if (!kit) return;
  TimeManager* time = GetTimeManager();
  // Real time since startup and the frame count drive the kit's update; with no time manager both
  // are passed as 0.
  kit->Update(time ? time->GetRealtimeSinceStartup() : 0.0, time ? time->GetFrameCount() : 0);
  // Exactly one TrackableState is copied, so a non-null buffer must hold at least one.
  if (trackables) std::memcpy(trackables, &kit->GetTrackable(), sizeof(arkit::TrackableState));
  // Runs before the image headers are handled and does nothing when the id is 0.
  BindVideoBackground(*kit, bindVideoBackground);
  // With no headers or a count of zero or below, the update ends after the trackable and
  // background steps.
  if (!imageHeaders || imageHeaderCount <= 0) return;
  auto* headers = static_cast<ARImageHeader*>(imageHeaders);
  // With imageHeaderCount 10, only headers 0 to 7 are visited; headers 8 and 9 keep the flags they
  // had before.
  for (int i = 0; i < imageHeaderCount && i < kMaxARImageHeaders; ++i) {
    ARImageHeader& header = headers[i];
    // Both flags are cleared first so a skipped or resized header never reports a stale read.
    header.updated = 0;
    header.reallocate = 0;
    // A header whose format is not enabled keeps its sizes and stride unchanged and reports both
    // flags as 0.
    if (!kit->IsFrameFormatEnabled(header.format)) continue;
    const arkit::VideoMode& mode = kit->CurrentVideoMode();
    // A buffer of another size is handed back for the script to reallocate.
    const size_t size = arkit::SimulatedARKit::BufferSize(header.bufferWidth, header.bufferHeight, header.format);
    // A null buffer, a zero size or dimensions other than the mode's lead to no read: the header
    // is rewritten to the mode's size with reallocate set, and data stays untouched.
    if (!header.data || size == 0 || header.bufferWidth != mode.width || header.bufferHeight != mode.height) {
      header.width = header.bufferWidth = mode.width;
      header.height = header.bufferHeight = mode.height;
      // Stride in bytes: a 640-pixel row at 24 bits per pixel gives 640 * 24 / 8 = 1920.
      header.stride = mode.width * arkit::SimulatedARKit::BitsPerPixel(header.format) / 8;
      header.reallocate = 1;
      continue;
    }
    // The buffer already matches the mode here, so the reported size is the buffer's own.
    header.width = header.bufferWidth;
    header.height = header.bufferHeight;
    header.stride = header.width * arkit::SimulatedARKit::BitsPerPixel(header.format) / 8;
    // The read is bounded by size, the byte count BufferSize gave for the buffer's dimensions and
    // format.
    header.updated = kit->ReadPicture(header.width, header.height, header.format, header.data, size) ? 1 : 0;
  }
}
KORVO_EXPORT int getNumTrackables(void) {
  arkit::SimulatedARKit* kit = ARKitOrReport("getNumTrackables");
  return kit ? kit->GetNumTrackables() : 0;
}
KORVO_EXPORT void getProjectionGL(float nearPlane, float farPlane, void* matrix, int /*screenOrientation*/) {
  arkit::SimulatedARKit* kit = ARKitOrReport("getProjectionGL");
  // The kit writes straight into the script's float buffer; a null buffer or a missing kit leaves
  // it unwritten.
  if (kit && matrix) kit->GetProjection(nearPlane, farPlane, static_cast<float*>(matrix));
}
KORVO_EXPORT int trackableGetId(const char* trackableName) {
  arkit::SimulatedARKit* kit = ARKitOrReport("trackableGetId");
  // Id lookups answer -1 without a kit, unlike the count and flag calls, which answer 0.
  return kit ? kit->GetTrackableId(ARName(trackableName)) : -1;
}
KORVO_EXPORT int getNumVirtualButtons(const char* trackableName) {
  arkit::SimulatedARKit* kit = ARKitOrReport("getNumVirtualButtons");
  return kit ? kit->GetNumVirtualButtons(ARName(trackableName)) : 0;
}
KORVO_EXPORT int virtualButtonGetId(const char* trackableName, const char* buttonName) {
  arkit::SimulatedARKit* kit = ARKitOrReport("virtualButtonGetId");
  // Each name goes through ARName on its own, so both are bounded independently.
  return kit ? kit->GetVirtualButtonId(ARName(trackableName), ARName(buttonName)) : -1;
}
KORVO_EXPORT int createVirtualButton(const char* trackableName, const char* buttonName, void* area) {
  arkit::SimulatedARKit* kit = ARKitOrReport("createVirtualButton");
  // The area buffer is handed on as const float* exactly as the script gave it; how many floats
  // are read is up to the kit.
  return kit ? kit->CreateVirtualButton(ARName(trackableName), ARName(buttonName), static_cast<const float*>(area)) : 0;
}
KORVO_EXPORT int destroyVirtualButton(const char* trackableName, const char* buttonName) {
  arkit::SimulatedARKit* kit = ARKitOrReport("destroyVirtualButton");
  return kit ? kit->DestroyVirtualButton(ARName(trackableName), ARName(buttonName)) : 0;
}
KORVO_EXPORT void rendererSetVideoBackgroundCfg(void* config) {
  arkit::SimulatedARKit* kit = ARKitOrReport("rendererSetVideoBackgroundCfg");
  if (!kit || !config) return;
  arkit::VideoBackgroundConfig value;
  // Copied into a local VideoBackgroundConfig first, so the kit receives a properly aligned value
  // and the script's buffer only has to share its layout and size.
  std::memcpy(&value, config, sizeof value);
  kit->SetVideoBackgroundConfig(value);
}
KORVO_EXPORT void rendererGetVideoBackgroundCfg(void* config) {
  arkit::SimulatedARKit* kit = ARKitOrReport("rendererGetVideoBackgroundCfg");
  // The reverse direction: the kit's current configuration is copied byte for byte into the
  // script's buffer.
  if (kit && config) std::memcpy(config, &kit->GetVideoBackgroundConfig(), sizeof(arkit::VideoBackgroundConfig));
}
KORVO_EXPORT void setKorvoVersionNative(int major, int minor, int change) {
  // The three version parts reach the kit unchanged; without a kit the call only reports.
  if (arkit::SimulatedARKit* kit = ARKitOrReport("setKorvoVersionNative")) kit->SetEngineVersion(major, minor, change);
}
KORVO_EXPORT int virtualButtonSetEnabled(const char* trackableName, const char* buttonName, int enabled) {
  arkit::SimulatedARKit* kit = ARKitOrReport("virtualButtonSetEnabled");
  // enabled is folded to a bool; without a kit the answer is 0.
  return kit ? kit->SetVirtualButtonEnabled(ARName(trackableName), ARName(buttonName), enabled != 0) : 0;
}
KORVO_EXPORT int virtualButtonIsEnabled(const char* trackableName, const char* buttonName) {
  arkit::SimulatedARKit* kit = ARKitOrReport("virtualButtonIsEnabled");
  return kit ? kit->IsVirtualButtonEnabled(ARName(trackableName), ARName(buttonName)) : 0;
}
KORVO_EXPORT int virtualButtonSetSensitivity(const char* trackableName, const char* buttonName, int sensitivity) {
  arkit::SimulatedARKit* kit = ARKitOrReport("virtualButtonSetSensitivity");
  return kit ? kit->SetVirtualButtonSensitivity(ARName(trackableName), ARName(buttonName), sensitivity) : 0;
}
KORVO_EXPORT int virtualButtonSetAreaRectangle(const char* trackableName, const char* buttonName, void* area) {
  arkit::SimulatedARKit* kit = ARKitOrReport("virtualButtonSetAreaRectangle");
  // As in createVirtualButton, the area pointer is passed on as floats without being copied.
  return kit ? kit->SetVirtualButtonArea(ARName(trackableName), ARName(buttonName), static_cast<const float*>(area)) : 0;
}

}  // extern "C"

const std::vector<PlatformInvokeSymbol>& GetPlatformInvokeSymbols() {
  // Built on the first call; a function-local static is initialised exactly once even when first
  // calls race. Each entry pairs an exported name with the address of the function of that name,
  // the Game Center and Facebook ones declared by the social kit's header, the rest defined in
  // this file.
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
  // The vector lives until the program ends, so callers may hold on to the reference.
  return symbols;
}
