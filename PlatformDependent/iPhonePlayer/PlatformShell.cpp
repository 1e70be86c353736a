#include "PlatformDependent/iPhonePlayer/PlatformShell.h"

#include "Platform/Shell/LinuxShell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Misc/PreferenceReader.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/InstalledHost.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The shell's problems (a damaged preferences file, a failed write) as
// errors of this file in the engine's log; the reports carry the line below,
// so it stays where it was.
void ReportShellProblem(const std::string& message) {
  ReportLogMessageString(message, 0, "PlatformDependent/iPhonePlayer/PlatformShell", __LINE__, kError);
}

// The shell until one is installed: a Linux shell for the product "Player"
// with no bundle, its problems in the engine's log.
class DefaultShell : public shell::LinuxShell {
 public:
  DefaultShell() : LinuxShell("Player", "") { SetReporter(ReportShellProblem); }
};

InstalledHost<shell::Shell, DefaultShell> gShell;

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
  gShell.Set(installed);
  GetPlatformShell().SetReporter(ReportShellProblem);
  ResetDeviceInfoCaches();
  static ShellFolderProvider folders;
  SetApplicationFolderProvider(&folders);
  SetIntPreferenceReader(ReadIntFromPlayerPrefs);
}

shell::Shell& GetPlatformShell() { return gShell.Get(); }

void SetPlatformProductName(const std::string& productName) { GetPlatformShell().SetProductName(productName); }
