// The whole-word test on the extension string, which is fetched once.
#include <cstring>
#include <string>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace {

// The cached glGetString result plus a test override that takes precedence while set.
struct ExtensionString {
  bool fetched = false;
  bool overridden = false;
  const char* text = nullptr;
  std::string overrideText;
};

ExtensionString& Extensions() {
  static ExtensionString extensions;
  return extensions;
}

const char* GetExtensionString() {
  ExtensionString& extensions = Extensions();
  // The override is returned even when no context exists.
  if (extensions.overridden) return extensions.overrideText.c_str();
  if (!extensions.fetched) {
    extensions.text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without a context there is nothing to keep: ask again next time.
    extensions.fetched = extensions.text != nullptr;
  }
  return extensions.text;
}

}  // namespace

bool QueryGLExtension(const char* name) {
  // A name with a space would span two entries, so it never matches.
  if (!name || !*name || std::strchr(name, ' ')) return false;
  const char* all = GetExtensionString();
  if (!all) return false;
  const size_t length = std::strlen(name);
  // The search resumes one character past each hit: for "GL_EXT_a" in "GL_EXT_ab GL_EXT_a", the
  // hit at 0 fails the end test and the one at 10 matches.
  for (const char* found = std::strstr(all, name); found; found = std::strstr(found + 1, name)) {
    const bool startsWord = found == all || found[-1] == ' ';
    const bool endsWord = found[length] == '\0' || found[length] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

void SetGLExtensionStringForTests(const char* extensions) {
  if (!extensions) {
    ResetGLExtensionStringForTests();
    return;
  }
  Extensions().overridden = true;
  Extensions().overrideText = extensions;
}

// Clearing the fetch flag makes the next query ask the context again.
void ResetGLExtensionStringForTests() {
  Extensions().overridden = false;
  Extensions().fetched = false;
  Extensions().text = nullptr;
}
