// What a C++ exception inside an internal call becomes: a managed exception
// the script can catch, never one that unwinds through managed frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Tests/Mono/MonoTestEnvironment.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVO_TEST_LEAK_CHECK 1
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace {

int Fail(int kind) {
  if (kind == 1) throw std::bad_alloc();
  if (kind == 2) throw std::length_error("vector too long");
  if (kind == 3) throw 7;
  return 42;
}

class ScriptBoundaryTest : public ScriptBundleTest {};

#ifdef KORVO_TEST_LEAK_CHECK
// The allocation's address is kept only in a disguised form, so that leak
// checking finds it unreferenced until the test frees it.
constexpr uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aull;
uintptr_t gDisguisedAllocation = 0;

__attribute__((noinline)) void Allocate() {
  int* memory = new int[16];
  memory[0] = 1;
  gDisguisedAllocation = reinterpret_cast<uintptr_t>(memory) ^ kDisguise;
}
#endif

TEST_F(ScriptBoundaryTest, ACppExceptionInAnInternalCallBecomesAManagedOne) {
  ASSERT_EQ(LoadManagers(Build("boundary", "", {})), "");
  mono_add_internal_call("KorvoTests.NativeFailure::Fail", SCRIPTING_CALL(Fail));
  struct Case {
    int kind;
    const char* expected;
  };
  const Case cases[] = {
      {0, "returned 42"},
      {1, "System.OutOfMemoryException: The engine ran out of memory."},
      {2, "KorvoEngine.KorvoException: vector too long"},
      {3, "KorvoEngine.KorvoException: The engine failed with an unknown error."},
  };
  for (const Case& c : cases) {
    int kind = c.kind;
    void* arguments[1] = {&kind};
    MonoObject* result = CallTestScriptStatic("NativeFailure", "Call", arguments);
    ASSERT_NE(result, nullptr) << c.kind;
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    EXPECT_EQ(std::string(text), c.expected);
    mono_free(text);
  }
}

// Leak checking leaves out what the runtime allocates for itself, not
// everything allocated while a managed call is on the stack.
TEST_F(ScriptBoundaryTest, AnEngineLeakUnderAManagedCallIsReported) {
#ifndef KORVO_TEST_LEAK_CHECK
  GTEST_SKIP() << "leak checking runs in the sanitizer build";
#else
  ASSERT_EQ(LoadManagers(Build("boundary", "", {})), "");
  mono_add_internal_call("KorvoTests.EngineAllocation::Allocate", SCRIPTING_CALL(Allocate));
  ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a leak before the managed call";
  CallTestScriptStatic("EngineAllocation", "Make", nullptr);
  ASSERT_NE(gDisguisedAllocation, 0u);
  EXPECT_NE(__lsan_do_recoverable_leak_check(), 0);
  delete[] reinterpret_cast<int*>(gDisguisedAllocation ^ kDisguise);
  gDisguisedAllocation = 0;
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
