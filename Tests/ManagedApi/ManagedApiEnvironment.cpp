/*
 * Starts the embedded managed runtime for the scripting-API tests when first needed, loads the C#
 * test assembly once and calls its static methods, turning a missing runtime, assembly or method
 * into a test failure and a null result. EnsureApiTestAssembly must succeed before the cached
 * image is used, so CallApiTestStatic runs it first. A gtest global environment, registered during
 * static initialisation, cleans the runtime up after all tests if it is still running.
 */
#include "Tests/ManagedApi/ManagedApiEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Tests/Support/TestStartUp.h"

namespace {

class MonoRuntimeEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (IsMonoRuntimeRunning()) CleanupMonoRuntime();
  }
};

// The comma expression registers the environment while statics are initialised; gtest takes
// ownership of the new object.
const bool kEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new MonoRuntimeEnvironment), true);

// Cached image; it stays null after a failed load, so the next call tries to load the assembly
// again.
MonoImage* gTestImage = nullptr;

}  // namespace

bool EnsureApiTestAssembly() {
  (void)kEnvironmentAdded;
  RunTestStartUp(&RegisterEngineClasses);
  if (!IsMonoRuntimeRunning() && !InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) {
    ADD_FAILURE() << "the managed runtime did not start";
    return false;
  }
  if (!gTestImage) {
    RegisterDefaultTagsAndLayers();  // as the engine's start does
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), KORVO_MANAGED_DIR "/KorvoApiTests.dll");
    gTestImage = assembly ? mono_assembly_get_image(assembly) : nullptr;
  }
  if (!gTestImage) ADD_FAILURE() << "KorvoApiTests.dll did not load from " KORVO_MANAGED_DIR;
  return gTestImage != nullptr;
}

MonoObject* CallApiTestStatic(const char* className, const char* methodName, void** arguments) {
  if (!EnsureApiTestAssembly()) return nullptr;
  MonoClass* klass = mono_class_from_name(gTestImage, "KorvoApiTests", className);
  MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
  if (!method) {
    ADD_FAILURE() << "no method KorvoApiTests." << className << "::" << methodName;
    return nullptr;
  }
  MonoObject* exception = nullptr;
  // A null target object because the method is static; any exception comes back through the
  // out-parameter.
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
  if (exception) LogMonoException(exception, 0);
  // On an exception the partial result is dropped, so callers see null both for a missing method
  // and a throw.
  return exception ? nullptr : result;
}

std::string ManagedText(MonoObject* string) {
  if (!string) return std::string();
  // mono_string_to_utf8 allocates; the text is copied into the std::string before the buffer is
  // freed.
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
  std::string text(utf8);
  mono_free(utf8);
  return text;
}

// The runtime keeps some of its own allocations until the process ends;
// leak checking covers the engine's memory only.
extern "C" const char* __lsan_default_suppressions() { return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS; }
