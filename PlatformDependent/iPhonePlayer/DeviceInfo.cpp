/*
 * Answers device queries by asking the installed platform shell once and keeping the answer in
 * file-scope globals, each beside a "known" flag (the language uses -1 instead, since 0 is a valid
 * value). ResetDeviceInfoCaches clears those caches and the clock origin so the next call asks the
 * shell again; the copy buffer is a plain global it leaves alone. The From lookups hold the table
 * and flag logic the cached getters apply to the shell's raw answers.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <atomic>
#include <cstring>
#include <strings.h>

#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace {

struct LanguageCode {
  const char* code;
  int value;
};

// Some values appear under two codes ("he"/"iw", "id"/"in", "hr"/"sr"); the search returns the
// first case-insensitive match.
constexpr LanguageCode kLanguages[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17},
    {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24},
    {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"hr", 31}, {"sr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};

struct MachineGeneration {
  const char* machine;
  int generation;
};

constexpr MachineGeneration kMachines[] = {
    {"iPhone1,1", kiPhone},        {"iPhone1,2", kiPhone3G},      {"iPhone2,1", kiPhone3GS},
    {"iPhone3,1", kiPhone4},       {"iPhone3,2", kiPhone4},       {"iPod1,1", kiPodTouch1Gen},
    {"iPod2,1", kiPodTouch2Gen},   {"iPod3,1", kiPodTouch3Gen},   {"iPod4,1", kiPodTouch4Gen},
    {"iPad1,1", kiPad1Gen},        {"iPad2,1", kiPad2Gen},        {"iPad2,2", kiPad2Gen},
    {"iPad2,3", kiPad2Gen},
};

// The caches, filled on first use.
std::string gBundlePath;
bool gBundlePathKnown = false;
int gLanguage = -1;
int gGeneration = 0;
bool gGenerationKnown = false;
std::string gDeviceModel;
bool gDeviceModelKnown = false;
std::string gCopyBuffer;

// The clock's origin and scale; written once by the first call, then only read.
std::atomic<bool> gClockStarted{false};
uint64_t gClockStart = 0;
double gSecondsPerTick = 1e-9;

}  // namespace

int SystemLanguageFromCode(const std::string& code) {
  // Only two-letter codes match, in any case: "PT" gives 28 but "pt-PT" gives 40.
  if (code.size() != 2) return kSystemLanguageUnknown;
  for (const LanguageCode& entry : kLanguages)
    if (strncasecmp(entry.code, code.c_str(), 2) == 0) return entry.value;
  return kSystemLanguageUnknown;
}

int DeviceGenerationFromMachineName(const std::string& machine) {
  for (const MachineGeneration& entry : kMachines)
    if (machine == entry.machine) return entry.generation;
  return kDeviceGenerationUnknown;
}

int ReachabilityFromFlags(uint32_t flags) {
  const bool reachable = (flags & shell::kReachable) != 0;
  const bool connectionRequired = (flags & shell::kConnectionRequired) != 0;
  const bool carrier = (flags & shell::kIsCarrierNetwork) != 0;
  // Reachable without a required connection counts; with one, only the carrier flag admits it.
  // Example: reachable alone gives 2, reachable plus carrier 1, reachable plus connection-required
  // without carrier 0.
  if (reachable && (!connectionRequired || carrier))
    return carrier ? kReachableViaCarrierDataNetwork : kReachableViaLocalAreaNetwork;
  return kNotReachable;
}

int GetSystemLanguage() {
  if (gLanguage != -1) return gLanguage;
  gLanguage = kSystemLanguageUnknown;
  const std::vector<std::string> languages = GetPlatformShell().GetPreferredLanguages();
  if (!languages.empty()) gLanguage = SystemLanguageFromCode(languages.front());
  return gLanguage;
}

int GetInternetReachability() {
  uint32_t flags = 0;
  if (!GetPlatformShell().GetReachabilityFlags(flags)) return kNotReachable;
  return ReachabilityFromFlags(flags);
}

int GetDeviceGeneration() {
  if (!gGenerationKnown) {
    gGeneration = DeviceGenerationFromMachineName(GetPlatformShell().GetMachineName());
    gGenerationKnown = true;
  }
  return gGeneration;
}

std::string GetDeviceModel() {
  if (!gDeviceModelKnown) {
    gDeviceModel = GetPlatformShell().GetDeviceModel();
    gDeviceModelKnown = true;
  }
  return gDeviceModel;
}

void SetScreenCanDarken(bool canDarken) { GetPlatformShell().SetIdleTimerDisabled(!canDarken); }

bool GetScreenCanDarken() { return !GetPlatformShell().IsIdleTimerDisabled(); }

double GetTimeSinceStartup() {
  shell::Shell& platform = GetPlatformShell();
  // Acquire pairs with the release store below, so a thread that sees true also sees the origin
  // and scale.
  if (!gClockStarted.load(std::memory_order_acquire)) {
    const shell::Timebase timebase = platform.GetTimebase();
    // Numerator over denominator is nanoseconds per tick; 125/3 gives about 41.67 ns, so 24 ticks
    // make one microsecond.
    gSecondsPerTick = timebase.numerator * 1e-9 / timebase.denominator;
    gClockStart = platform.GetAbsoluteTime();
    gClockStarted.store(true, std::memory_order_release);
  }
  // The difference is taken in unsigned ticks before conversion to double.
  return static_cast<double>(platform.GetAbsoluteTime() - gClockStart) * gSecondsPerTick;
}

void SleepOnPlatformClock(double seconds) { GetPlatformShell().Sleep(seconds); }

void SetScreenSize(int width, int height) {
  if (ScreenManager* screen = GetScreenManagerPtr()) screen->SetSize(width, height);
}

std::string GetSystemCopyBuffer() { return gCopyBuffer; }

void SetSystemCopyBuffer(const std::string& text) { gCopyBuffer = text; }

std::string GetShellBundlePath() {
  if (!gBundlePathKnown) {
    gBundlePath = GetPlatformShell().GetBundlePath();
    gBundlePathKnown = true;
  }
  return gBundlePath;
}

std::string GetShellDocumentsDirectoryPath() { return GetPlatformShell().GetDocumentsFolder(); }

std::string GetShellCachesDirectoryPath() { return GetPlatformShell().GetCachesFolder(); }

void ResetDeviceInfoCaches() {
  gBundlePath.clear();
  gBundlePathKnown = false;
  gLanguage = -1;
  gGeneration = 0;
  gGenerationKnown = false;
  gDeviceModel.clear();
  gDeviceModelKnown = false;
  // Restarting the clock makes the next GetTimeSinceStartup take a new origin, so the reported
  // time starts again near zero.
  gClockStarted.store(false, std::memory_order_release);
}
