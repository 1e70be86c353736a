// Internal calls of KorvoEngine.Application: what this player is, its
// folders and settings, the level queries and asynchronous level loads,
// quitting, URLs, screenshots and the script log callback. The player's own
// state is reached through the application host it installs.
#include <cstdint>
#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/WebViewController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ApplicationHost.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelKeepHost.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// This player's value of the managed platform enumeration.
constexpr int kPlatformValue = 8;
constexpr const char* kEngineVersion = "3.4.1f5";

// These answers are fixed for this player: it is never the editor or a web player, has no web
// security and streams no bytes.
mono_bool Application_get_isEditor() { return false; }
mono_bool Application_get_isWebPlayer() { return false; }
mono_bool Application_get_webSecurityEnabled() { return false; }
MonoString* Application_get_webSecurityHostUrl() { return CreateMonoStringOrEmpty(""); }
int Application_get_streamedBytes() { return 0; }
// Every level of this player is on disk from the start.
float Application_GetStreamProgressForLevelByName(MonoString*) { return 1.0f; }
// Reports the fixed platform value declared above.
int Application_get_platform() { return kPlatformValue; }
MonoString* Application_get_korvoVersion() { return CreateMonoStringOrEmpty(kEngineVersion); }

mono_bool Application_get_isPlaying() { return IsWorldPlaying(); }

// Without build settings this is 0, so IsBuildLevelIndex then rejects every index.
int Application_get_levelCount() {
  const BuildSettings* build = GetBuildSettings();
  return build ? build->GetLevelCount() : 0;
}

// The loaded level index comes from the application host, not the build settings.
int Application_get_loadedLevel() { return GetApplicationHost().GetLoadedLevel(); }

MonoString* Application_get_loadedLevelName() {
  const BuildSettings* build = GetBuildSettings();
  // Names the host's loaded level, or gives an empty string without build settings.
  return CreateMonoStringOrEmpty(build ? build->GetLevelName(GetApplicationHost().GetLoadedLevel()) : std::string());
}

// True while the preload manager has a load running or waiting.
mono_bool Application_get_isLoadingLevel() { return GetPreloadManager().IsLoadingOrQueued(); }

// Valid indices are 0 to levelCount - 1; with 3 levels, 2 passes and 3 fails.
bool IsBuildLevelIndex(int index) { return index >= 0 && index < Application_get_levelCount(); }

mono_bool Application_CanStreamedLevelBeLoaded(int index) { return IsBuildLevelIndex(index); }

// A level in the build is always fully present (1), and an index outside the build gives 0.
float Application_GetStreamProgressForLevel(int index) { return IsBuildLevelIndex(index) ? 1.0f : 0.0f; }

mono_bool Application_CanStreamedLevelBeLoadedByName(MonoString* name) {
  const std::string level = MonoStringToCpp(name);
  const BuildSettings* build = GetBuildSettings();
  // The build's level list is searched first. Failing that, a name such as "Menu" checks for a
  // memory-loaded stream called "BuildPlayer-Menu".
  if (build && build->FindLevelIndex(level) != -1) return true;
  PersistentManager* persistent = GetPersistentManager();
  return persistent && persistent->IsStreamLoadedFromMemory("BuildPlayer-" + level);
}

// The folder getters pass the engine's paths straight to managed strings.
MonoString* Application_get_dataPath() { return CreateMonoStringOrEmpty(GetDataPath()); }
MonoString* Application_get_persistentDataPath() { return CreateMonoStringOrEmpty(GetPersistentDataPath()); }
MonoString* Application_get_temporaryCachePath() { return CreateMonoStringOrEmpty(GetTemporaryCachePath()); }

MonoString* Application_get_absoluteURL() {
  const PlayerSettings* settings = GetPlayerSettings();
  // Empty when player settings are absent; the same holds for srcValue below.
  return CreateMonoStringOrEmpty(settings ? settings->GetAbsoluteURL() : std::string());
}

MonoString* Application_get_srcValue() {
  const PlayerSettings* settings = GetPlayerSettings();
  return CreateMonoStringOrEmpty(settings ? settings->GetSrcValue() : std::string());
}

int Application_GetBuildKorvoVersion() {
  const BuildSettings* build = GetBuildSettings();
  // Zero when there are no build settings.
  return build ? build->GetVersionNumber() : 0;
}

int Application_GetNumericKorvoVersion(MonoString* version) {
  // The parsed version number is narrowed to int for the managed side.
  return static_cast<int>(VersionStringToNumber(MonoStringToCpp(version)));
}

int Application_get_internetReachability() { return GetInternetReachability(); }
int Application_get_systemLanguage() { return GetSystemLanguage(); }

// The frame rate is kept by the application host, and the setter stores it there.
int Application_get_targetFrameRate() { return GetApplicationHost().GetTargetFrameRate(); }
void Application_set_targetFrameRate(int frameRate) { GetApplicationHost().SetTargetFrameRate(frameRate); }

mono_bool Application_get_runInBackground() {
  const PlayerSettings* settings = GetPlayerSettings();
  // Read from player settings, and false without them, while the setter below writes to the
  // application host instead.
  return settings && settings->GetRunInBackground();
}

void Application_set_runInBackground(mono_bool runInBackground) {
  GetApplicationHost().SetRunInBackground(runInBackground != 0);
}

// Gets or sets the priority of the preload manager's loading thread.
int Application_get_backgroundLoadingPriority() { return GetPreloadManager().GetThreadPriority(); }
void Application_set_backgroundLoadingPriority(int priority) { GetPreloadManager().SetThreadPriority(priority); }

// Null when the level cannot be loaded (the player has said why).
MonoObject* Application_LoadLevelAsync(MonoString* levelName, int levelIndex, mono_bool additive,
                                       mono_bool mustCompleteNextFrame) {
  std::string levelPath, assetsPath;
  int index = -1;
  // The host turns the name or index into the level and assets paths plus the final index. When it
  // refuses, the script gets null.
  if (!GetApplicationHost().ResolveLevelPaths(MonoStringToCpp(levelName), levelIndex, levelPath, assetsPath, index))
    return nullptr;
  PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
      levelPath, assetsPath, index, additive ? PreloadLevelOperation::kLoadAdditive : PreloadLevelOperation::kLoadLevel,
      mustCompleteNextFrame != 0);
  MonoObject* wrapper = CreateScriptingAsyncOperation(operation);
  // Once the managed wrapper exists, the reference LoadLevel handed back is released, so this
  // function keeps none.
  operation->Release();
  return wrapper;
}

void Application_Quit() {
  // Quitting only raises the input manager's quit flag, which CancelQuit clears again. Without an
  // input manager both do nothing.
  if (InputManager* input = GetInputManager()) input->SetShouldQuit(true);
}

void Application_CancelQuit() {
  if (InputManager* input = GetInputManager()) input->SetShouldQuit(false);
}

// The temporary string lives until OpenURL returns, so its c_str pointer is valid for the whole
// call.
void Application_OpenURL(MonoString* url) { OpenURL(MonoStringToCpp(url).c_str()); }

// The screenshot service keeps the file inside the Documents folder.
void Application_CaptureScreenshot(MonoString* fileName) { RequestScreenshot(MonoStringToCpp(fileName)); }

// There is no hosting page: the script is only logged.
void Application_Internal_ExternalCall(MonoString* script) {
  // The script text is written to the log as an ordinary log entry.
  ReportLogMessageString("External Call: " + MonoStringToCpp(script), 0, KORVO_FILE, __LINE__, kLog);
}

void Application_DontDestroyOnLoad(MonoObject* target) {
  // Targets that do not resolve to an engine object are ignored.
  if (Object* object = ScriptingObjectToObject(target)) GetLevelKeepHost().DontDestroyOnLoad(*object);
}

// An exception the script's log handler threw. The log takes no entries
// while it calls the handler, so the exception is logged from the main
// thread's queue, once the entry that caused it is written.
// After the runtime's shutdown (the last drain) the handle is gone with it.
void LogHandlerException(void* record) {
  // The record is the heap handle made in KorvoLogCallback and is deleted on every path. The GC
  // handle itself is freed only while the runtime still runs.
  uint32_t* handle = static_cast<uint32_t*>(record);
  if (IsMonoRuntimeRunning()) {
    if (MonoObject* exception = mono_gchandle_get_target(*handle)) LogMonoException(exception, 0);
    mono_gchandle_free(*handle);
  }
  delete handle;
}

// The engine log's entries to the managed dispatcher. A thread the runtime
// does not know (possible with the threaded flag) cannot call managed code,
// so its entries reach the console only.
void KorvoLogCallback(const std::string& condition, const std::string& stackTrace, int type) {
  // A thread with no managed domain returns before any managed string is created.
  if (!mono_domain_get()) return;
  MonoMethod* dispatcher = GetCommonScriptingClasses().callLogCallback;
  // Nothing is dispatched if the managed log dispatcher was not found.
  if (!dispatcher) return;
  // The type is passed by address because mono_runtime_invoke takes value-type arguments as
  // pointers.
  void* arguments[3] = {CreateMonoStringOrEmpty(condition), CreateMonoStringOrEmpty(stackTrace), &type};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(dispatcher, nullptr, arguments, &exception);
  // The exception is held by an unpinned GC handle, so it survives until the queue drains; the
  // handle is boxed on the heap to fit the queue's void pointer.
  if (exception) QueueMainThreadRelease(&LogHandlerException, new uint32_t(mono_gchandle_new(exception, false)));
}

void Application_SetLogCallbackDefined(mono_bool defined, mono_bool threaded) {
  // A false flag installs a null callback, which stops entries reaching scripts.
  SetLogCallback(defined ? &KorvoLogCallback : nullptr, threaded != 0);
}

// A testing aid that ends the process on purpose.
void Application_CommitSuicide(int mode) {
  // Mode 0 prints a console line and aborts, mode 1 reports a fatal log entry, mode 2 aborts
  // silently, and any other mode does nothing.
  if (mode == 0) {
    ConsolePrintf("Ending the process on request (CommitSuicide 0)\n");
    std::abort();
  } else if (mode == 1) {
    ReportLogMessage("Intentionally caused fatal error", 0, KORVO_FILE, __LINE__, kFatal);
  } else if (mode == 2) {
    std::abort();
  }
}

// Stringising the member adds the managed prefix to its name, while token pasting picks the
// matching Application_ function.
#define APPLICATION_CALL(member) {"KorvoEngine.Application::" #member, SCRIPTING_CALL(Application_##member)}

// Order does not matter here; each entry is matched by its full managed name.
const InternalCall kApplicationCalls[] = {
    APPLICATION_CALL(Quit),
    APPLICATION_CALL(CancelQuit),
    APPLICATION_CALL(get_loadedLevel),
    APPLICATION_CALL(get_loadedLevelName),
    APPLICATION_CALL(LoadLevelAsync),
    APPLICATION_CALL(get_isLoadingLevel),
    APPLICATION_CALL(get_levelCount),
    APPLICATION_CALL(GetStreamProgressForLevelByName),
    APPLICATION_CALL(GetStreamProgressForLevel),
    APPLICATION_CALL(get_streamedBytes),
    APPLICATION_CALL(CanStreamedLevelBeLoadedByName),
    APPLICATION_CALL(CanStreamedLevelBeLoaded),
    APPLICATION_CALL(get_isPlaying),
    APPLICATION_CALL(get_isEditor),
    APPLICATION_CALL(get_isWebPlayer),
    APPLICATION_CALL(get_platform),
    APPLICATION_CALL(CaptureScreenshot),
    APPLICATION_CALL(get_runInBackground),
    APPLICATION_CALL(set_runInBackground),
    APPLICATION_CALL(DontDestroyOnLoad),
    APPLICATION_CALL(get_dataPath),
    APPLICATION_CALL(get_persistentDataPath),
    APPLICATION_CALL(get_temporaryCachePath),
    APPLICATION_CALL(get_srcValue),
    APPLICATION_CALL(get_absoluteURL),
    APPLICATION_CALL(Internal_ExternalCall),
    APPLICATION_CALL(get_korvoVersion),
    APPLICATION_CALL(GetBuildKorvoVersion),
    APPLICATION_CALL(GetNumericKorvoVersion),
    APPLICATION_CALL(get_webSecurityEnabled),
    APPLICATION_CALL(get_webSecurityHostUrl),
    APPLICATION_CALL(OpenURL),
    APPLICATION_CALL(get_targetFrameRate),
    APPLICATION_CALL(set_targetFrameRate),
    APPLICATION_CALL(get_systemLanguage),
    APPLICATION_CALL(SetLogCallbackDefined),
    APPLICATION_CALL(get_backgroundLoadingPriority),
    APPLICATION_CALL(set_backgroundLoadingPriority),
    APPLICATION_CALL(get_internetReachability),
    APPLICATION_CALL(CommitSuicide),
};

#undef APPLICATION_CALL

}  // namespace

// The only way out of this file for the file-local table.
InternalCallTable GetApplicationBindings() { return MakeInternalCallTable(kApplicationCalls); }
