#include "Runtime/Mono/MonoRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/ScriptingHost.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {

std::vector<std::string> gAssemblyFolders;
MonoDomain* gRootDomain = nullptr;
// The calling thread's record while it is attached by AttachThreadToMonoRuntime.
thread_local MonoThread* tAttachedThread = nullptr;

}  // namespace

namespace {

// An unhandled exception on another thread does not end the process: the
// runtime no longer offers that policy as a setting, so its hook gives it.
// The exception is logged with its trace and only the thread that threw
// ends. On the main thread and the finaliser's the hook cannot go on, and
// the runtime ends the process as it always did.
void LogUnhandledExceptionAndEndItsThread(MonoObject* exception, void*) {
  LogMonoException(exception, 0);
  MonoThread* current = mono_thread_current();
  if (!current || current == mono_thread_get_main()) return;
  char* name = mono_thread_get_name_utf8(current);
  const bool finaliser = name && std::strcmp(name, "Finalizer") == 0;
  mono_free(name);
  if (!finaliser) mono_thread_exit();
}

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
  // Method inlining is turned off too: the engine calls scripts through
  // thunks, and a one-line method inlined into its thunk would leave an
  // exception's trace without the script's own frame, file and line. Cost
  // measured with the benchmarks: a few nanoseconds per script call, some
  // per cent on managed arithmetic (figures in the closing note).
  mono_set_defaults(0, mono_parse_default_optimizations("-float32,-inline"));
  const std::string configFile = AppendPathName(configFolder, "config");
  mono_config_parse(!configFolder.empty() && IsFileCreated(configFile) ? configFile.c_str() : nullptr);
  // Managed stack traces carry file and line where the assemblies have symbols.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  // Engine threads attached to the runtime (the loading thread) block in
  // plain native waits without marking them safe for the collector, so the
  // collector must be able to stop them with a signal wherever they are:
  // the runtime's default hybrid suspension would wait for them forever.
  setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
  gRootDomain = mono_jit_init_version("Korvo Root Domain", "v4.0.30319");
  if (!gRootDomain) return false;
  mono_thread_set_main(mono_thread_current());
  mono_install_unhandled_exception_hook(&LogUnhandledExceptionAndEndItsThread, nullptr);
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
  // Releases the finalisers queued on the way out, then the records whose
  // managed objects were never finalised.
  DrainMainThreadReleases();
  ReleaseTrackedRecords();
  Coroutine::FreeFinishedRecords();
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
