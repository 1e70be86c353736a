#pragma once
// A shell for tests: it answers exactly what it was given. The clock moves
// only when told to; the user defaults stay in memory unless a file is
// named, in which case they are the player's property-list file there.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/Shell.h"

namespace shell {

class DeterministicShell : public Shell {
 public:
  // In-memory user defaults.
  DeterministicShell();
  // User defaults in the property-list file at preferencesPath.
  explicit DeterministicShell(const std::string& preferencesPath);
  ~DeterministicShell() override;

  uint64_t GetAbsoluteTime() override { return m_Ticks; }
  Timebase GetTimebase() override { return m_Timebase; }
  // Returns at once: the clock moves only when told to.
  void Sleep(double) override {}
  UserDefaults& GetUserDefaults() override { return *m_Defaults; }
  std::vector<std::string> GetPreferredLanguages() override { return m_Languages; }
  std::string GetMachineName() override { return m_MachineName; }
  std::string GetDeviceModel() override { return m_DeviceModel; }
  bool GetReachabilityFlags(uint32_t& flags) override;
  std::string GetBundlePath() override { return m_BundlePath; }
  std::string GetDocumentsFolder() override { return m_DocumentsFolder; }
  std::string GetCachesFolder() override { return m_CachesFolder; }
  void SetIdleTimerDisabled(bool disabled) override { m_IdleTimerDisabled = disabled; }
  bool IsIdleTimerDisabled() override { return m_IdleTimerDisabled; }

  // The clock: ticks of the timebase (nanoseconds by default).
  void SetTicks(uint64_t ticks) { m_Ticks = ticks; }
  void AdvanceSeconds(double seconds);
  void SetTimebase(Timebase timebase) { m_Timebase = timebase; }

  void SetPreferredLanguages(std::vector<std::string> languages) { m_Languages = std::move(languages); }
  void SetMachineName(std::string name) { m_MachineName = std::move(name); }
  void SetDeviceModel(std::string model) { m_DeviceModel = std::move(model); }
  // Unreadable flags make GetReachabilityFlags answer false.
  void SetReachabilityFlags(uint32_t flags) { m_Flags = flags, m_FlagsReadable = true; }
  void SetReachabilityUnreadable() { m_FlagsReadable = false; }
  void SetBundlePath(std::string path) { m_BundlePath = std::move(path); }
  void SetDocumentsFolder(std::string path) { m_DocumentsFolder = std::move(path); }
  void SetCachesFolder(std::string path) { m_CachesFolder = std::move(path); }

 private:
  std::unique_ptr<UserDefaults> m_Defaults;
  uint64_t m_Ticks = 0;
  Timebase m_Timebase;
  std::vector<std::string> m_Languages{"en"};
  std::string m_MachineName = "iPhone3,1";
  std::string m_DeviceModel = "iPhone";
  uint32_t m_Flags = kReachable;
  bool m_FlagsReadable = true;
  std::string m_BundlePath = "/app/Game.app";
  std::string m_DocumentsFolder = "/app/Documents";
  std::string m_CachesFolder = "/app/Library/Caches";
  bool m_IdleTimerDisabled = false;
};

}  // namespace shell
