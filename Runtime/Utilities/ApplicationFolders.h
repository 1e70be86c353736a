#pragma once
// The application's standard folders. The platform layer supplies the
// bundle, Documents and Caches folders at start-up through
// SetApplicationFolderProvider; until then (or for a folder it leaves null)
// they are empty.
#include <string>

struct ApplicationFolderProvider {
  std::string (*appBundlePath)();
  std::string (*documentsDirectoryPath)();
  std::string (*cachesDirectoryPath)();
};

// Called once at start-up, before other threads ask for folders.
void SetApplicationFolderProvider(const ApplicationFolderProvider& provider);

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
