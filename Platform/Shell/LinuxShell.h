#pragma once
// The player's shell on Linux. Folders follow the XDG base directories:
// $XDG_DATA_HOME (default ~/.local/share)/korvo/<product name>/ holds the
// preferences file "Preferences.plist" and the "Documents" folder;
// $XDG_CACHE_HOME (default ~/.cache)/korvo/<product name>/ is the caches
// folder. The clock is CLOCK_MONOTONIC in nanoseconds, or a simulated clock
// that the player follows under a fixed frame rate.
#include <atomic>
#include <memory>
#include <string>

#include "Platform/Shell/FrameClock.h"
#include "Platform/Shell/PropertyListUserDefaults.h"
#include "Platform/Shell/Shell.h"

namespace shell {

class LinuxShell : public Shell {
 public:
  // productName names the application's folders; one that is empty or
  // could leave its folder ("", ".", "..", any '/') becomes "Player".
  LinuxShell(std::string productName, std::string bundlePath);

  uint64_t GetAbsoluteTime() override;
  Timebase GetTimebase() override { return Timebase{}; }
  // A real sleep, except on a simulated clock, which only frames move.
  void Sleep(double seconds) override;
  UserDefaults& GetUserDefaults() override { return *m_Defaults; }
  // From LANGUAGE, then LC_ALL, LC_MESSAGES, LANG: each locale's language
  // part ("pt_BR.UTF-8" gives "pt"); "C" and "POSIX" give "en".
  std::vector<std::string> GetPreferredLanguages() override;
  // uname's machine ("x86_64").
  std::string GetMachineName() override;
  // A test run's stand-in for the kernel's machine name; empty keeps the real one.
  void SetMachineName(const std::string& machine) { m_MachineName = machine; }
  // The board's product name when the firmware tables tell it, else "Linux".
  std::string GetDeviceModel() override;
  // Reachable over the local network when an interface other than loopback
  // is up with an IPv4 address; never over a carrier network.
  bool GetReachabilityFlags(uint32_t& flags) override;
  std::string GetBundlePath() override { return m_BundlePath; }
  std::string GetDocumentsFolder() override { return m_DataFolder + "/Documents"; }
  std::string GetCachesFolder() override { return m_CachesFolder; }
  // The folders move to the product's (made safe as at construction); the
  // preferences are then that product's file, read on first use. Values
  // set but not yet synchronized go to the old file first.
  void SetProductName(const std::string& productName) override;
  void SetIdleTimerDisabled(bool disabled) override { m_IdleTimerDisabled = disabled; }
  bool IsIdleTimerDisabled() override { return m_IdleTimerDisabled; }

  const std::string& GetDataFolder() const { return m_DataFolder; }
  // From now on the absolute time is the simulated clock's (null: the real
  // clock again); clock must outlive its use.
  void FollowClock(const SimulatedClock* clock) { m_Clock.store(clock, std::memory_order_release); }

  // <XDG_DATA_HOME or ~/.local/share>/korvo/<product name>
  static std::string DataFolderFor(const std::string& productName);
  static std::string CachesFolderFor(const std::string& productName);

 private:
  std::unique_ptr<PropertyListUserDefaults> MakeDefaults();

  const std::string m_BundlePath;
  std::string m_DataFolder;
  std::string m_CachesFolder;
  std::unique_ptr<PropertyListUserDefaults> m_Defaults;
  std::string m_MachineName;
  bool m_IdleTimerDisabled = false;
  std::atomic<const SimulatedClock*> m_Clock{nullptr};
};

}  // namespace shell
