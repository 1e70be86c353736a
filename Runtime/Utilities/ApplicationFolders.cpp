#include "Runtime/Utilities/ApplicationFolders.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {
ApplicationFolderProvider* gInstalledProvider = nullptr;

std::string CreatedFolder(const std::string& path) {
  if (path.empty()) return std::string();
  if (!CreateDirectoryRecursive(path)) return std::string();
  return path;
}
}  // namespace

ApplicationFolderProvider& GetApplicationFolderProvider() {
  static ApplicationFolderProvider neutralProvider;
  return gInstalledProvider ? *gInstalledProvider : neutralProvider;
}

void SetApplicationFolderProvider(ApplicationFolderProvider* provider) { gInstalledProvider = provider; }

std::string GetAppBundlePath() { return GetApplicationFolderProvider().AppBundlePath(); }
std::string GetDocumentsDirectoryPath() { return GetApplicationFolderProvider().DocumentsDirectoryPath(); }
std::string GetCachesDirectoryPath() { return GetApplicationFolderProvider().CachesDirectoryPath(); }

std::string GetDataPath() { return AppendPathName(GetAppBundlePath(), "Data"); }
std::string GetPersistentDataPath() { return CreatedFolder(GetDocumentsDirectoryPath()); }
std::string GetTemporaryCachePath() { return CreatedFolder(GetCachesDirectoryPath()); }
