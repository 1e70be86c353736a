#pragma once
// Shader program texts by kind. This device runs no GPU programs: every
// known kind is recognised and skipped; broken and unknown texts are
// reported into the shader's error list.
#include <map>
#include <string>
#include <vector>

// One message for a shader's error list.
struct ShaderErrorRecord {
  std::string message;
  int line = -1;
  bool warning = false;
};

class GpuProgram {
 public:
  virtual ~GpuProgram() = default;
  // Drops one reference; the last one removes the program from the cache
  // and destroys it.
  void Release();
  int GetRefCount() const { return m_RefCount; }

 protected:
  explicit GpuProgram(const std::string& text) : m_Text(text) {}

 private:
  friend GpuProgram* CreateGpuProgram(const std::string&, std::vector<ShaderErrorRecord>*);
  std::string m_Text;
  int m_RefCount = 1;
};

// Program text -> program; process-wide, main thread.
struct GpuProgramCache {
  std::map<std::string, GpuProgram*> programs;
  int hits = 0;
  int newTexts = 0;
};
GpuProgramCache& GetGpuProgramCache();

// False when the text starts with a known program header (none of which
// this device runs); true for anything else.
bool IsUnrecognizedProgramText(const std::string& text);
// The program for the text, or null (always on this device): unknown texts
// are reported into errors (may be null), "!!error" on the console.
GpuProgram* CreateGpuProgram(const std::string& text, std::vector<ShaderErrorRecord>* errors);
// False: this device has no programmable pipeline.
inline bool IsGpuProgramSupported() { return false; }
