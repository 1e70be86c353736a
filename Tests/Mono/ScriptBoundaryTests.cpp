// What a C++ exception inside an internal call becomes: a managed exception
// the script can catch, never one that unwinds through managed frames.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

int Fail(int kind) {
  if (kind == 1) throw std::bad_alloc();
  if (kind == 2) throw std::length_error("vector too long");
  if (kind == 3) throw 7;
  return 42;
}

class ScriptBoundaryTest : public ScriptBundleTest {};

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

}  // namespace
