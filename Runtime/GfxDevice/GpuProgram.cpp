/*
 * Recognises program texts by header prefix and keeps them in a process-wide map. CreateGpuProgram
 * looks the text up first: a text seen before returns its stored entry, null included, and counts
 * a hit. A non-null entry also gains a reference. As a result, a failing text is reported only on
 * its first request. Release drops a reference and erases the entry at zero.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace {

const char* const kKnownHeaders[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
                                     "!!GLES",     "!!ATIfs1.0",     "vs_1_1",     "vs_2_0",         "vs_3_0",
                                     "ps_2_0",     "ps_3_0",         "vs_dx11",    "ps_dx11",        "vs_360",
                                     "ps_360",     "sce_vp_rsx",     "sce_fp_rsx", "agal_vs",        "agal_ps"};

bool IsKnownKind(const std::string& text) {
  for (const char* header : kKnownHeaders) {
    // Compares only the header's length from the start, so a text shorter than the header never
    // matches.
    if (text.compare(0, std::strlen(header), header) == 0) {
      if (std::strcmp(header, "!!ATIfs1.0") == 0)
        ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
      return true;
    }
  }
  return false;
}

}  // namespace

GpuProgramCache& GetGpuProgramCache() {
  static GpuProgramCache cache;
  return cache;
}

bool IsUnrecognizedProgramText(const std::string& text) { return !IsKnownKind(text); }

GpuProgram* CreateGpuProgram(const std::string& text, std::vector<ShaderErrorRecord>* errors) {
  GpuProgramCache& cache = GetGpuProgramCache();
  auto found = cache.programs.find(text);
  if (found != cache.programs.end()) {
    if (found->second) ++found->second->m_RefCount;
    ++cache.hits;
    return found->second;
  }
  // The text is stored as null before it is classified, so repeats hit the cache and skip the
  // error report.
  cache.programs.emplace(text, nullptr);
  ++cache.newTexts;
  if (IsKnownKind(text)) return nullptr;
  if (text == "!!error") {
    ConsolePrintf("Shader had programs with errors, disabling subshader\n");
  } else if (errors) {
    ShaderErrorRecord error;
    error.message = text.empty() ? "Empty program string" : "Unrecognized program string: " + text.substr(0, 10) + " ...";
    errors->push_back(error);
  }
  return nullptr;
}

void GpuProgram::Release() {
  if (--m_RefCount > 0) return;
  GetGpuProgramCache().programs.erase(m_Text);
  delete this;
}
