#pragma once
// PathNamePersistentManager: the persistent manager that names serialized
// files by path. A path's file index is handed out on first use and kept for
// the manager's life; paths that differ only in the case of ASCII letters
// share an index, which remembers the spelling first used.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager {
 public:
  explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}
  ~PathNamePersistentManager() override = default;

  int InsertPathName(const std::string& path, bool create) override { return InsertPathNameInternal(path, create); }
  int InsertPathNameInternal(const std::string& path, bool create) override;
  // Expect an index below the number of stored paths; an empty path otherwise.
  std::string FileIndexToPathName(int fileIndex) override;
  FileIdentifier FileIndexToFileIdentifier(int fileIndex) override;

 private:
  std::map<std::string, int> m_PathToIndex;  // lower-cased path -> file index
  std::vector<std::string> m_IndexToPath;    // as first passed
};
