#pragma once
// Start-up and shutdown of the embedded managed runtime. It starts before
// any engine object exists and once per process (the runtime cannot start
// again after it was shut down). Main thread only.
#include <string>
#include <vector>

// Prints "Mono path[i] = '...'" per folder, gives the runtime the folders as
// its assembly search path (the class libraries come from the system's Mono
// folder), reads its configuration, creates the root domain "Korvo Root
// Domain", makes this thread its main thread and registers every internal
// call. False when the domain cannot be created.
// Leak-check suppressions for what the runtime allocates for itself and
// keeps until the process ends: allocations made through its own allocator
// entry points. Engine memory allocated while a managed call is on the
// stack stays checked.
#define KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS \
  "leak:monoeg_malloc\nleak:monoeg_g_calloc\nleak:monoeg_realloc\nleak:monoeg_try_malloc\nleak:monoeg_try_realloc\n"

bool InitializeMonoRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);
// Ends the runtime and its root domain.
void CleanupMonoRuntime();
// Joins the calling thread (not the main one) to the runtime's root domain,
// so that it may touch managed objects; nothing when the runtime is down.
void AttachThreadToMonoRuntime();
// Leaves the runtime again before the thread ends.
void DetachThreadFromMonoRuntime();
// Whether the runtime is up (started and not yet shut down).
bool IsMonoRuntimeRunning();
// The folders given to InitializeMonoRuntime.
const std::vector<std::string>& GetAssemblyFolders();
// Whether the assembly at that path lies directly in one of the assembly
// folders; prints whether it is a platform assembly.
bool IsPlatformAssembly(const std::string& imagePath);
