#pragma once
// Installed by: PlatformDependent/iPhonePlayer/PlatformShell.cpp (InstallPlatformShell).
// The application's standard folders. The platform layer supplies the
// bundle, Documents and Caches folders at start-up through
// SetApplicationFolderProvider; until then (or for a folder it does not
// supply) they are empty.
#include <string>

class ApplicationFolderProvider {
 public:
  virtual ~ApplicationFolderProvider() = default;

  virtual std::string AppBundlePath() { return std::string(); }
  virtual std::string DocumentsDirectoryPath() { return std::string(); }
  virtual std::string CachesDirectoryPath() { return std::string(); }
};

// The installed provider (never null: the neutral one when none is installed).
ApplicationFolderProvider& GetApplicationFolderProvider();
// Installs the provider (not owned); null restores the neutral one. Called
// once at start-up, before other threads ask for folders.
void SetApplicationFolderProvider(ApplicationFolderProvider* provider);

std::string GetAppBundlePath();
std::string GetDocumentsDirectoryPath();
std::string GetCachesDirectoryPath();

// The bundle's "Data" folder.
std::string GetDataPath();
// The Documents folder, created when missing; empty when the platform names
// none or it cannot be created.
std::string GetPersistentDataPath();
// The same for the Caches folder.
std::string GetTemporaryCachePath();
