/*
 * Forwards folder queries to the installed provider and derives the data, persistent and cache
 * paths from them, creating the latter two on demand.
 */
#include "Runtime/Utilities/ApplicationFolders.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/InstalledHost.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {
InstalledHost<ApplicationFolderProvider> gProvider;

// An empty path never touches the file system, and a failed creation also yields empty, so callers
// get one result for both.
std::string CreatedFolder(const std::string& path) {
  if (path.empty()) return std::string();
  if (!CreateDirectoryRecursive(path)) return std::string();
  return path;
}
}  // namespace

ApplicationFolderProvider& GetApplicationFolderProvider() { return gProvider.Get(); }

void SetApplicationFolderProvider(ApplicationFolderProvider* provider) { gProvider.Set(provider); }

std::string GetAppBundlePath() { return GetApplicationFolderProvider().AppBundlePath(); }
std::string GetDocumentsDirectoryPath() { return GetApplicationFolderProvider().DocumentsDirectoryPath(); }
std::string GetCachesDirectoryPath() { return GetApplicationFolderProvider().CachesDirectoryPath(); }

// Neither created nor checked for existence.
std::string GetDataPath() { return AppendPathName(GetAppBundlePath(), "Data"); }
std::string GetPersistentDataPath() { return CreatedFolder(GetDocumentsDirectoryPath()); }
std::string GetTemporaryCachePath() { return CreatedFolder(GetCachesDirectoryPath()); }
