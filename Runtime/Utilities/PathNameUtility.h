#pragma once
// Path-name manipulation on "/"-separated byte strings. None of these touch
// the file system.
#include <string>

// Joins a and b with exactly one "/" between them; either part may be empty.
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension, or path when extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);
// path without the extension of its last component.
std::string DeletePathNameExtension(const std::string& path);
// The part after the last "/", or the whole path when it has none.
std::string GetLastPathNameComponent(const std::string& path);
// The part before the last "/", or an empty string when it has none.
std::string DeleteLastPathNameComponent(const std::string& path);
// Every backslash becomes "/".
void ConvertSeparatorsToForwardSlash(std::string& path);
// "/" already is the separator on this platform.
std::string ConvertSeparatorsToPlatform(const std::string& path);

// True when name is a relative path that stays inside the folder it is
// joined to: not empty, not absolute, no ".." component, no backslash and no
// NUL byte. Names that come from outside data are checked with this before
// they are joined to a folder.
bool IsPlainRelativePath(const std::string& name);
