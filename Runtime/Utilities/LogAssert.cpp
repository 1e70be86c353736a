/*
 * Carries each report from ReportLogMessage to its listeners and the console. An optional
 * stack-trace provider fills the two trace strings and may rewrite file and line. WriteLogEntry
 * then hands the message and trace to the script log callback and prints the entry with file, line
 * and any error number. The callback, provider and sink are held in atomics, so one thread can set
 * them while others report.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Threads/CurrentThreadID.h"

namespace {

std::atomic<LogCallback> gLogCallback{nullptr};
// When false, the callback runs only for reports made on the main thread; reports from other
// threads still reach the console.
std::atomic<bool> gLogCallbackThreaded{false};
std::atomic<StackTraceProvider> gStackTraceProvider{nullptr};
std::atomic<ConsoleSink> gConsoleSink{nullptr};

// Set while the thread writes a log entry; reports made meanwhile (from the
// log callback or the console writer) are dropped instead of recursing.
// Constant-initialised, so reports made during static initialisation of
// other files find it ready.
thread_local bool tWritingLogEntry = false;

}  // namespace

// The first matching group wins, so the order of precedence is exception, error, assert, warning.
// For example, kError | kAssert (0x3) gives LogType_Error, kScriptingWarning | kScriptingException
// gives LogType_Exception, and kLog, kScriptingLog or 0 give LogType_Log.
LogType LogTypeFromMode(int mode) {
  if (mode & kScriptingException) return LogType_Exception;
  if (mode & (kError | kFatal | kAssetImportError | kScriptingError | kScriptCompileError | kStickyError))
    return LogType_Error;
  if (mode & kAssert) return LogType_Assert;
  if (mode & (kAssetImportWarning | kScriptingWarning | kScriptCompileWarning)) return LogType_Warning;
  return LogType_Log;
}

void SetLogCallback(LogCallback callback, bool threaded) {
  // The flag is stored before the callback, so a reporter that loads the new callback reads this
  // flag or a later one.
  gLogCallbackThreaded.store(threaded);
  gLogCallback.store(callback);
}

void SetStackTraceProvider(StackTraceProvider provider) { gStackTraceProvider.store(provider); }

void CleanupLogListeners() {
  SetLogCallback(nullptr, false);
  SetStackTraceProvider(nullptr);
}

ConsoleSink SetConsoleSink(ConsoleSink sink) { return gConsoleSink.exchange(sink); }

void ConsoleVPrintf(const char* format, va_list args) {
  ConsoleSink sink = gConsoleSink.load();
  if (sink) {
    va_list copy;
    va_copy(copy, args);
    // A null buffer of size zero only measures the length; the copy is used up here so that args
    // stays intact for the second call.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    sink(text.c_str());
    return;
  }
  // Always standard error, also before any settings exist, so that start-up
  // failures are seen; one write and a flush per line.
  std::vfprintf(stderr, format, args);
  std::fflush(stderr);
}

void ConsolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ConsoleVPrintf(format, args);
  va_end(args);
}

void WriteLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                   int errorNumber, const char* file, int line, int mode, int /*instanceID*/, int /*identifier*/) {
  if (tWritingLogEntry) return;
  tWritingLogEntry = true;

  // A null message or file becomes an empty string, so neither the callback nor the format below
  // ever receives null.
  if (!message) message = "";
  if (!file) file = "";
  const LogType type = LogTypeFromMode(mode);
  LogCallback callback = gLogCallback.load();
  if (callback && (gLogCallbackThreaded.load() || CurrentThread::IsMain()))
    callback(message, callbackStackTrace ? callbackStackTrace : "", type);

  std::string text = message;
  if (consoleStackTrace) {
    text += '\n';
    text += consoleStackTrace;
  }
  const bool multiLine = text.find('\n') != std::string::npos;
  // %li expects a long, so the line and error number are widened before formatting.
  const long lineNumber = line;
  if (errorNumber == 0) {
    if (multiLine)
      ConsolePrintf("%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, lineNumber);
    else
      ConsolePrintf("%s (Filename: %s Line: %li)\n", text.c_str(), file, lineNumber);
  } else {
    const long error = errorNumber;
    if (multiLine)
      ConsolePrintf("%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), error, file, lineNumber);
    else
      ConsolePrintf("%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), error, file, lineNumber);
  }

  tWritingLogEntry = false;
}

void ReportLogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                      int identifier) {
  std::string callbackStackTrace;
  std::string consoleStackTrace;
  std::string fileString = file ? file : "";
  StackTraceProvider provider = gStackTraceProvider.load();
  if (provider) {
    std::string messageString = message ? message : "";
    provider(messageString, callbackStackTrace, consoleStackTrace, errorNumber, fileString, line, mode, instanceID);
  }
  WriteLogEntry(message, callbackStackTrace.c_str(), consoleStackTrace.c_str(), errorNumber, fileString.c_str(), line,
                mode, instanceID, identifier);
}

void ReportLogMessageString(const std::string& message, int errorNumber, const char* file, int line, int mode,
                            int instanceID, int identifier) {
  ReportLogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier);
}
