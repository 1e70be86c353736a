#include "Tests/Support/TemporaryFolder.h"

#include <errno.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"

namespace {

class TemporaryFolder {
 public:
  // Named after the executable, so each test program's files stay apart.
  // A folder of that name already there was left by an earlier process
  // that had the same id and did not end normally: its files are not ours.
  TemporaryFolder()
      : m_Path(std::string("/tmp/") + program_invocation_short_name + "_" + std::to_string(getpid())), m_Owner(getpid()) {
    DeleteFileOrDirectory(m_Path);
    CreateDirectoryRecursive(m_Path);
  }
  // A forked child that exits leaves the folder to the process that made it.
  ~TemporaryFolder() {
    if (getpid() == m_Owner) DeleteFileOrDirectory(m_Path);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
  pid_t m_Owner;
};

}  // namespace

std::string TestTemporaryPath(const std::string& name) {
  static const TemporaryFolder folder;
  return folder.Path() + "/" + name;
}
