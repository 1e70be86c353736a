#include "Runtime/Utilities/ApplicationFolders.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {
ApplicationFolderProvider& Provider() {
  static ApplicationFolderProvider provider = {nullptr, nullptr, nullptr};
  return provider;
}

std::string Ask(std::string (*query)()) { return query != nullptr ? query() : std::string(); }

std::string CreatedFolder(const std::string& path) {
  if (path.empty()) return std::string();
  if (!CreateDirectoryRecursive(path)) return std::string();
  return path;
}
}  // namespace

void SetApplicationFolderProvider(const ApplicationFolderProvider& provider) { Provider() = provider; }

std::string GetAppBundlePath() { return Ask(Provider().appBundlePath); }
std::string GetDocumentsDirectoryPath() { return Ask(Provider().documentsDirectoryPath); }
std::string GetCachesDirectoryPath() { return Ask(Provider().cachesDirectoryPath); }

std::string GetDataPath() { return AppendPathName(GetAppBundlePath(), "Data"); }
std::string GetPersistentDataPath() { return CreatedFolder(GetDocumentsDirectoryPath()); }
std::string GetTemporaryCachePath() { return CreatedFolder(GetCachesDirectoryPath()); }
