#pragma once
// A built-in resources file written by the project's serialized-file writer
// from the repository's shader texts (Tools/BundleBuilder/resources), at the
// path ids the resource table gives them, and mapped as the built-in
// resources for the life of the object.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/PathNamePersistentManager.h"

class BuiltinShaderFile {
 public:
  // (path id, shader file name) pairs; asserts.
  void SetUp(const std::vector<std::pair<int, std::string>>& shaders);
  // Destroys the shaders that were loaded and unmaps the resources.
  void TearDown();

 private:
  std::unique_ptr<PathNamePersistentManager> m_Persistent;
  std::vector<std::string> m_Names;
};
