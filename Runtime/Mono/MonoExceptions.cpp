/*
 * Turns a managed exception into a log entry. LogMonoException asks the managed
 * ExtractStringFromExceptionInternal helper for message and trace, then has PostprocessStacktrace
 * rewrite the trace. LocateScriptFrame then scans the trace's "(at path:line)" locations to pick
 * the file and line the entry points at.
 */
#include "Runtime/Mono/MonoExceptions.h"

#include <cstdlib>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

constexpr int kExceptionLogMode = kScriptingException | kScriptingError | kLog;

const char* const kLocationOpen = "(at ";

// The next location from position on: the path up to the following ":" and
// the number after it. position moves to that ":".
bool NextLocation(const std::string& trace, size_t& position, std::string& file, int& line) {
  const size_t open = trace.find(kLocationOpen, position);
  if (open == std::string::npos) return false;
  const size_t start = open + 4;
  const size_t colon = trace.find(':', start);
  if (colon == std::string::npos) return false;
  file = trace.substr(start, colon - start);
  line = std::atoi(trace.c_str() + colon + 1);
  // Resuming from the colon, the next search finds the following "(at ".
  position = colon;
  return true;
}

}  // namespace

bool LocateScriptFrame(const std::string& trace, std::string& file, int& line) {
  size_t position = 0;
  file.clear();
  line = -1;
  if (!NextLocation(trace, position, file, line)) {
    file.clear();
    line = -1;
    return false;
  }
  const std::string& base = GetBaseFolder();
  const bool inBase = !base.empty() && file.compare(0, base.size(), base) == 0;
  // A first frame inside the base folder, or with a relative path, returns false but keeps that
  // location in file and line.
  if (inBase || !IsAbsolutePath(file)) return false;
  std::string nextFile;
  int nextLine = -1;
  // Otherwise later frames are scanned for the first relative path, which replaces the first
  // location; true is returned even when none is found.
  while (NextLocation(trace, position, nextFile, nextLine)) {
    if (!IsAbsolutePath(nextFile)) {
      file = nextFile;
      line = nextLine;
      break;
    }
  }
  return true;
}

std::string CallPostprocessStacktrace(const std::string& trace) {
  MonoManager* manager = GetMonoManager();
  MonoMethod* method = manager ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
  if (!method) return std::string();
  // PostprocessStacktrace gets the string and a boolean passed by pointer, as the runtime expects
  // for value-type arguments.
  mono_bool strip = 1;
  void* arguments[2] = {CreateMonoStringOrEmpty(trace), &strip};
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
  if (exception) {
    ConsolePrintf("Failed to postprocess stacktrace\n");
    return std::string();
  }
  return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

void LogMonoException(MonoObject* exception, int contextInstanceID, const std::string& prefix) {
  MonoManager* manager = GetMonoManager();
  MonoMethod* extract = manager ? manager->GetCommonClasses().extractStringFromException : nullptr;
  MonoString* messageString = nullptr;
  MonoString* traceString = nullptr;
  if (extract) {
    // The helper fills the two strings through the out-parameter pointers.
    void* arguments[3] = {exception, &messageString, &traceString};
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(extract, nullptr, arguments, &thrown);
    // A second exception is reported on its own, and the original exception is not logged.
    if (thrown) {
      ReportLogMessageString(
          std::string("Couldn't extract exception string from exception (another exception of class '") +
              mono_class_get_name(mono_object_get_class(thrown)) + "' was thrown while processing the stack trace)",
          0, KORVO_FILE, __LINE__, kError);
      return;
    }
  }
  std::string message = MonoStringToCpp(messageString);
  const std::string rawTrace = MonoStringToCpp(traceString);
  if (!prefix.empty()) message = prefix + message;
  std::string file;
  std::string processedTrace;
  int line = -1;
  if (!rawTrace.empty()) {
    processedTrace = CallPostprocessStacktrace(rawTrace);
    LocateScriptFrame(processedTrace, file, line);
  }
  // The raw trace is passed only when the helper produced one, else null; file and line come from
  // the processed trace.
  WriteLogEntry(message.c_str(), processedTrace.c_str(), traceString ? rawTrace.c_str() : nullptr, 0, file.c_str(),
                line, kExceptionLogMode, contextInstanceID, 0);
}
