#pragma once
// The platform services the engine's platform layer calls: the absolute
// clock, the user defaults, device facts (machine name, model, languages),
// network reachability, the application's folders and the idle timer.
// LinuxShell is the player's; DeterministicShell answers what a test sets.
// Main thread, except GetAbsoluteTime, which any thread may call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Shell/Application.h"
#include "Platform/Shell/UserDefaults.h"

namespace shell {

// Absolute-time units to nanoseconds: units * numerator / denominator.
struct Timebase {
  uint32_t numerator = 1;
  uint32_t denominator = 1;
};

// Reachability flags as the platform's network configuration gives them.
enum ReachabilityFlags : uint32_t {
  kReachable = 0x2,
  kConnectionRequired = 0x4,
  kIsCarrierNetwork = 0x40000,
};

class Shell {
 public:
  using Reporter = std::function<void(const std::string&)>;

  virtual ~Shell() = default;

  // Monotonic ticks; their origin means nothing, only differences do.
  virtual uint64_t GetAbsoluteTime() = 0;
  virtual Timebase GetTimebase() = 0;
  // Waits about seconds of that clock; the default is a real sleep. Any
  // thread.
  virtual void Sleep(double seconds);

  // The standard user defaults (the preferences); owned by the shell.
  virtual UserDefaults& GetUserDefaults() = 0;
  // The user's languages, most preferred first ("en", "pt-PT", ...).
  virtual std::vector<std::string> GetPreferredLanguages() = 0;

  // The hardware's machine name ("iPhone3,1" on a phone).
  virtual std::string GetMachineName() = 0;
  // The kind of device ("iPhone", "iPod touch", ...).
  virtual std::string GetDeviceModel() = 0;
  // The flags of the route to the internet; false when they cannot be read.
  virtual bool GetReachabilityFlags(uint32_t& flags) = 0;

  // The application bundle folder, and the user's documents and caches
  // folders (which need not exist yet).
  virtual std::string GetBundlePath() = 0;
  virtual std::string GetDocumentsFolder() = 0;
  virtual std::string GetCachesFolder() = 0;

  // Names the application's folders (preferences, Documents, caches) after
  // the product, before anything has read the preferences; shells whose
  // folders are given ignore it.
  virtual void SetProductName(const std::string& productName) { (void)productName; }

  // Whether the idle timer (which lets the screen darken) is disabled.
  virtual void SetIdleTimerDisabled(bool disabled) = 0;
  virtual bool IsIdleTimerDisabled() = 0;

  // Where the shell's problems go (a damaged preferences file, a failed
  // write). The default prints to standard error; null restores it.
  void SetReporter(Reporter reporter);
  void Report(const std::string& message) const;

  // The application object: key window, status bar, URL opening.
  Application& GetApplication() { return m_Application; }

 private:
  Application m_Application;
  Reporter m_Reporter;
};

}  // namespace shell
