/*
 * Joins and splits '/'-separated paths by finding the last '/' or '.' in the string and cutting or
 * concatenating around it. IsPlainRelativePath walks the components one by one.
 */
#include "Runtime/Utilities/PathNameUtility.h"

std::string AppendPathName(const std::string& a, const std::string& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  const bool aEndsWithSlash = a.back() == '/';
  const bool bStartsWithSlash = b.front() == '/';
  // One slash is dropped when both sides have one: "a/" and "/b" give "a/b", but "a//" and "b"
  // keep "a//b".
  if (aEndsWithSlash && bStartsWithSlash) return a + b.substr(1);
  if (aEndsWithSlash || bStartsWithSlash) return a + b;
  return a + "/" + b;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  return path + "." + extension;
}

std::string DeletePathNameExtension(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  const std::string::size_type slash = path.rfind('/');
  // A dot before the last slash belongs to a folder, so "dir.v2/file" stays whole, while
  // "a/b.tar.gz" loses only ".gz".
  if (slash != std::string::npos && slash > dot) return path;
  return path.substr(0, dot);
}

std::string GetLastPathNameComponent(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  return path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash);
}

void ConvertSeparatorsToForwardSlash(std::string& path) {
  for (char& c : path)
    if (c == '\\') c = '/';
}

std::string ConvertSeparatorsToPlatform(const std::string& path) { return path; }

bool IsPlainRelativePath(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  std::string::size_type start = 0;
  // The <= also visits the component after a trailing slash. So "a/.." is refused, while "a/" ends
  // on an empty component and passes. "." and "..." pass because only an exact ".." is refused.
  while (start <= name.size()) {
    std::string::size_type end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}
