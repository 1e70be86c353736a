#pragma once
// Device and system information of the platform layer: small queries over
// the shell, most cached on first use for the life of the process (or until
// another shell is installed). Main thread, except GetTimeSinceStartup.
#include <cstdint>
#include <string>

// The system language as scripts receive it.
enum SystemLanguage : int {
  kSystemLanguageAfrikaans = 0,
  kSystemLanguageEnglish = 10,
  kSystemLanguagePortuguese = 28,
  kSystemLanguageUnknown = 40,
};

// The device generation; 0 is unknown.
enum DeviceGeneration : int {
  kDeviceGenerationUnknown = 0,
  kiPhone = 1,
  kiPhone3G = 2,
  kiPhone3GS = 3,
  kiPodTouch1Gen = 4,
  kiPodTouch2Gen = 5,
  kiPodTouch3Gen = 6,
  kiPad1Gen = 7,
  kiPhone4 = 8,
  kiPodTouch4Gen = 9,
  kiPad2Gen = 10,
};

// 0 not reachable, 1 over the carrier's data network, 2 over the local network.
enum NetworkReachability : int {
  kNotReachable = 0,
  kReachableViaCarrierDataNetwork = 1,
  kReachableViaLocalAreaNetwork = 2,
};

// The first preferred language's value, cached; 40 when there is none or it
// is not a two-letter code ("pt-PT").
int GetSystemLanguage();
// Computed on every call; 0 when the flags cannot be read.
int GetInternetReachability();
// Cached; 0 for an unlisted machine.
int GetDeviceGeneration();
// Cached.
std::string GetDeviceModel();
// The idle timer is disabled exactly when canDarken is false.
void SetScreenCanDarken(bool canDarken);
bool GetScreenCanDarken();
// Seconds since the first call (of this process or since a shell was
// installed). Any thread once the first call has been made on the main one.
double GetTimeSinceStartup();
// Waits about seconds of that clock (the shell's sleep: none when the clock
// is simulated).
void SleepOnPlatformClock(double seconds);
// Stores the screen manager's size in pixels; nothing without one.
void SetScreenSize(int width, int height);
// The process's copy buffer (not the desktop's clipboard).
std::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const std::string& text);

// The lookups behind the cached answers (no shell involved).
int SystemLanguageFromCode(const std::string& code);
int DeviceGenerationFromMachineName(const std::string& machine);
int ReachabilityFromFlags(uint32_t flags);

// The application folders as the engine's folder provider asks for them:
// the bundle path cached, the other two read each time.
std::string GetShellBundlePath();
std::string GetShellDocumentsDirectoryPath();
std::string GetShellCachesDirectoryPath();

// Forgets every cached answer (installing a shell calls it).
void ResetDeviceInfoCaches();
