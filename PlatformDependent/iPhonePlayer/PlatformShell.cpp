#include "PlatformDependent/iPhonePlayer/PlatformShell.h"

#include <memory>

#include "Platform/Shell/LinuxShell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Misc/PreferenceReader.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

shell::Shell* gShell = nullptr;

void ReportShellProblem(const std::string& message) {
  ReportLogMessageString(message, 0, "PlatformDependent/iPhonePlayer/PlatformShell", __LINE__, kError);
}

shell::Shell& DefaultShell() {
  static std::unique_ptr<shell::LinuxShell> fallback = [] {
    auto made = std::make_unique<shell::LinuxShell>("Player", "");
    made->SetReporter(ReportShellProblem);
    return made;
  }();
  return *fallback;
}

// The application's folders come from the installed shell.
class ShellFolderProvider : public ApplicationFolderProvider {
 public:
  std::string AppBundlePath() override { return GetShellBundlePath(); }
  std::string DocumentsDirectoryPath() override { return GetShellDocumentsDirectoryPath(); }
  std::string CachesDirectoryPath() override { return GetShellCachesDirectoryPath(); }
};

int ReadIntFromPlayerPrefs(const std::string& key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }

}  // namespace

void InstallPlatformShell(shell::Shell* installed) {
  gShell = installed;
  GetPlatformShell().SetReporter(ReportShellProblem);
  ResetDeviceInfoCaches();
  static ShellFolderProvider folders;
  SetApplicationFolderProvider(&folders);
  SetIntPreferenceReader(ReadIntFromPlayerPrefs);
}

shell::Shell& GetPlatformShell() { return gShell ? *gShell : DefaultShell(); }
