#include "Runtime/Mono/MonoRuntime.h"

#include <algorithm>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHost.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {

std::vector<std::string> gAssemblyFolders;
MonoDomain* gRootDomain = nullptr;
// The calling thread's record while it is attached by AttachThreadToMonoRuntime.
thread_local MonoThread* tAttachedThread = nullptr;

}  // namespace

bool InitializeMonoRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder) {
  std::string searchPath;
  for (size_t i = 0; i < assemblyFolders.size(); ++i) {
    ConsolePrintf("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyFolders[i].c_str());
    if (i) searchPath += ':';
    searchPath += assemblyFolders[i];
  }
  // The class libraries live in the system's Mono folder, not beside the
  // game's assemblies, which the search path reaches.
  mono_set_dirs(KORVO_MONO_LIBDIR, KORVO_MONO_CONFDIR);
  mono_set_assemblies_path(searchPath.c_str());
  gAssemblyFolders = assemblyFolders;
  // Single-precision arithmetic is evaluated in double precision, each stored
  // result rounded to single: the runtime's float32 mode is turned off.
  mono_set_defaults(0, mono_parse_default_optimizations("-float32"));
  const std::string configFile = AppendPathName(configFolder, "config");
  mono_config_parse(!configFolder.empty() && IsFileCreated(configFile) ? configFile.c_str() : nullptr);
  // Managed stack traces carry file and line where the assemblies have symbols.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  gRootDomain = mono_jit_init_version("Korvo Root Domain", "v4.0.30319");
  if (!gRootDomain) return false;
  mono_thread_set_main(mono_thread_current());
  registerBindingCalls();
  InstallScriptingHost();
  return true;
}

void CleanupMonoRuntime() {
  if (!gRootDomain) return;
  SetStackTraceProvider(nullptr);
  UninstallScriptingHost();
  mono_runtime_set_shutting_down();
  // The runtime's own cleanup stops its thread pool and threads.
  mono_jit_cleanup(gRootDomain);
  gRootDomain = nullptr;
}

void AttachThreadToMonoRuntime() {
  if (gRootDomain && !tAttachedThread) tAttachedThread = mono_thread_attach(gRootDomain);
}

void DetachThreadFromMonoRuntime() {
  if (tAttachedThread && gRootDomain) mono_thread_detach(tAttachedThread);
  tAttachedThread = nullptr;
}

bool IsMonoRuntimeRunning() { return gRootDomain != nullptr; }

const std::vector<std::string>& GetAssemblyFolders() { return gAssemblyFolders; }

bool IsPlatformAssembly(const std::string& imagePath) {
  std::string path = imagePath;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string folder = DeleteLastPathNameComponent(path);
  const bool platform = std::find(gAssemblyFolders.begin(), gAssemblyFolders.end(), folder) != gAssemblyFolders.end();
  ConsolePrintf(platform ? "Platform assembly: %s (this message is harmless)\n"
                         : "Non platform assembly: %s (this message is harmless)\n",
                imagePath.c_str());
  return platform;
}
