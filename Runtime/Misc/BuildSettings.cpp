/*
 * Implements the build-settings manager and the helpers it relies on. VersionStringToNumber packs
 * a version text field by field into hexadecimal digits. The level file-name helpers map a level
 * index to its data file. PostLoad runs after the levels and version text are read and derives the
 * file-name list and version number from them. The lookups match scene names, meaning a level
 * path's last component without its extension.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

namespace {

const char* const kDefaultVersion = "1.6.0";

// A character taken as one decimal digit; anything else is reduced modulo 10
// like a digit would be.
uint32_t DigitValue(char c) {
  const int value = (static_cast<unsigned char>(c) - '0') % 10;
  // C++ division truncates toward zero, so characters below '0' give negative remainders that are
  // shifted up. Example: '/' gives -1, then 9.
  return static_cast<uint32_t>(value < 0 ? value + 10 : value);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The codes order the letters as d < a < b < f = r. An unknown letter gives 0, below all of them.
uint32_t ReleaseLetterCode(char letter) {
  switch (letter) {
    case 'a':
    case 'A':
      return 0x4000;
    case 'b':
    case 'B':
      return 0x6000;
    case 'd':
    case 'D':
      return 0x2000;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
      return 0x8000;
    default:
      return 0;
  }
}

// The scene name of a level path: the last component without its extension.
std::string SceneNameOfPath(const std::string& path) { return DeletePathNameExtension(GetLastPathNameComponent(path)); }

}  // namespace

uint32_t VersionStringToNumber(const std::string& version) {
  if (version.empty()) return 0;
  const size_t length = version.size();

  uint32_t majorTens = 0;
  uint32_t majorUnits = DigitValue(version[0]);
  size_t position = 1;
  // A second digit makes a two-digit major. Example: "12.3" gives tens 1 and units 2.
  if (length > 1 && IsDecimalDigit(version[1])) {
    majorTens = majorUnits;
    majorUnits = DigitValue(version[1]);
    position = 2;
  }

  // ".x" gives minor, then ".x" gives build.
  uint32_t minorAndBuild[2] = {0, 0};
  for (uint32_t& field : minorAndBuild) {
    // Each field takes exactly one character after its '.'. The loop stops at the first position
    // that is not a '.' followed by something.
    if (position + 1 >= length || version[position] != '.') break;
    field = DigitValue(version[position + 1]);
    position += 2;
  }
  // A "." that ends the text counts as the end of the text.
  if (position + 1 == length && version[position] == '.') position = length;
  const uint32_t minor = minorAndBuild[0];
  const uint32_t build = minorAndBuild[1];

  // With no letter the code is that of 'r', so "3.4" packs like "3.4.0f0", as 0x03408000.
  char letter = 'r';
  if (position < length) letter = version[position++];
  uint32_t release = 0;
  // At most three release digits are read; any more are ignored.
  for (int digits = 0; digits < 3 && position < length && IsDecimalDigit(version[position]); ++digits)
    release = release * 10 + DigitValue(version[position++]);

  // Example: "2.6.1b3" packs as 0x02000000 | 0x600000 | 0x10000 | 0x6000 | 3 = 0x02616003.
  return (majorTens << 28) | (majorUnits << 24) | (minor << 20) | (build << 16) | ReleaseLetterCode(letter) |
         ((release / 100 % 10) << 8) | ((release / 10 % 10) << 4) | (release % 10);
}

std::string LevelIndexToFileName(int index) {
  // Example: index 1 gives "level0" and index 3 gives "level2".
  return index == 0 ? std::string(kMainDataFileName) : Format("level%d", index - 1);
}

std::string LevelIndexToSharedAssetsFileName(int index) { return Format("sharedassets%d.assets", index); }

BuildSettings::BuildSettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode), m_Version(kDefaultVersion) {
  // Gives a usable number before any data is loaded.
  m_VersionNumber = static_cast<int32_t>(VersionStringToNumber(m_Version));
}

void BuildSettings::PostLoad(int) {
  // A player always has level 0.
  if (m_Levels.empty()) m_Levels.assign(1, std::string());
  // Regenerated every load so it stays the same length as m_Levels.
  m_LevelFileNames.resize(m_Levels.size());
  for (size_t i = 0; i < m_LevelFileNames.size(); ++i) m_LevelFileNames[i] = LevelIndexToFileName(static_cast<int>(i));
  m_VersionNumber = static_cast<int32_t>(VersionStringToNumber(m_Version));
}

int BuildSettings::FindLevelIndex(const std::string& sceneName) const {
  for (size_t i = 0; i < m_Levels.size(); ++i)
    if (StrICmp(SceneNameOfPath(m_Levels[i]).c_str(), sceneName.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

std::string BuildSettings::GetLevelName(int index) const {
  if (index < 0 || index >= GetLevelCount()) return std::string();
  return SceneNameOfPath(m_Levels[index]);
}

std::string BuildSettings::GetLevelFileName(int index) const {
  if (index < 0 || index >= static_cast<int>(m_LevelFileNames.size())) return std::string();
  return m_LevelFileNames[index];
}

BuildSettings* GetBuildSettings() {
  // The cast relies on the build-settings slot holding this class.
  return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}
