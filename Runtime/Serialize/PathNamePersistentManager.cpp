/*
 * Maps serialized-file paths to file indexes and back, each call holding the manager's lock. A new
 * path takes the current vector size as its index and also adds one entry to the stream table.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Utilities/Word.h"

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create) {
  Lock();
  // The key is lower-cased, so 'Data/A' and 'data/a' find the same index.
  const std::string key = ToLower(path);
  std::map<std::string, int>::const_iterator found = m_PathToIndex.find(key);
  // Stays -1 when the path is unknown and create is false.
  int index = -1;
  if (found != m_PathToIndex.end()) {
    index = found->second;
  } else if (create) {
    index = static_cast<int>(m_IndexToPath.size());
    m_PathToIndex.emplace(key, index);
    m_IndexToPath.push_back(path);
    AddFileTableEntry();
  }
  Unlock();
  return index;
}

std::string PathNamePersistentManager::FileIndexToPathName(int fileIndex) {
  Lock();
  std::string path;
  if (fileIndex >= 0 && fileIndex < static_cast<int>(m_IndexToPath.size())) path = m_IndexToPath[fileIndex];
  Unlock();
  return path;
}

FileIdentifier PathNamePersistentManager::FileIndexToFileIdentifier(int fileIndex) {
  FileIdentifier identifier;
  identifier.pathName = FileIndexToPathName(fileIndex);
  return identifier;
}
