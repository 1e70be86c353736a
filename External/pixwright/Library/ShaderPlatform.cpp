/*
 * Decides whether a GPU sub-program is dropped by looking for the word of a platform code in the
 * sub-program's platform list.
 */
#include "External/pixwright/Library/ShaderPlatform.h"

#include <cstring>

namespace Pixwright {

bool ShouldSkipSubProgram(int platformCode, const char* platforms) {
  if (!platforms) return false;
  const char* word = nullptr;
  switch (platformCode) {
    case 0: word = "opengl"; break;
    case 1: word = "d3d9"; break;
    case 2: word = "d3d11"; break;
    case 3: word = "ps3"; break;
    // Code 5 drops the sub-program whatever the list says; codes without a case, such as 7, keep
    // it.
    case 5: return true;
    case 6: word = "xbox360"; break;
    // The trailing space means a list holding only "glesdesktop " does not contain "gles ", so for
    // code 8 that sub-program is skipped.
    case 8: word = "gles "; break;
    case 9: word = "molehill"; break;
    case 10: word = "glesdesktop "; break;
    default: return false;
  }
  return std::strstr(platforms, word) == nullptr;
}

}  // namespace Pixwright
