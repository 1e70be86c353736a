#pragma once
// The wall between an internal call and the managed frames that called it:
// the runtime cannot unwind a C++ exception through them (the process would
// end), so one that leaves the native function becomes a managed exception
// instead: std::bad_alloc a System.OutOfMemoryException, anything else a
// KorvoException with its message. Every table entry goes through it
// (SCRIPTING_CALL); it costs nothing while nothing is thrown.
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

// Raises the managed form of a C++ exception that an internal call let out;
// what is its message (may be empty).
[[noreturn]] void RaiseForNativeException(bool outOfMemory, const char* what);

template <auto Function>
struct ScriptingCallBarrier;

template <class R, class... Args, R (*Function)(Args...)>
struct ScriptingCallBarrier<Function> {
  static R Call(Args... args) {
    // The exception is gone before anything is raised: raising leaves this
    // frame without unwinding it.
    bool outOfMemory = false;
    char what[256] = {};
    try {
      return Function(args...);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::exception& e) {
      std::strncpy(what, e.what(), sizeof(what) - 1);
    } catch (...) {
    }
    RaiseForNativeException(outOfMemory, what);
  }
};

// The table entry of an internal call, behind the barrier.
#define SCRIPTING_CALL(function) reinterpret_cast<const void*>(&ScriptingCallBarrier<&function>::Call)
