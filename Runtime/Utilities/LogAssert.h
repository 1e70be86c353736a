#pragma once
// The engine's one reporting routine. Every error, warning, assertion, log
// line and managed exception goes through ReportLogMessage; nothing here ever
// stops the program. Reports reach standard error in the engine's formats.
#include <cstdarg>
#include <cstddef>
#include <string>

// Mode bits that classify a report (see LogTypeFromMode).
enum LogMode : int {
  kError = 0x1,
  kAssert = 0x2,
  kLog = 0x4,
  kFatal = 0x10,
  kAssetImportError = 0x40,
  kAssetImportWarning = 0x80,
  kScriptingError = 0x100,
  kScriptingWarning = 0x200,
  kScriptingLog = 0x400,
  kScriptCompileError = 0x800,
  kScriptCompileWarning = 0x1000,
  kStickyError = 0x2000,
  kMayIgnoreLineNumber = 0x4000,
  kReportBug = 0x8000,
  kScriptingException = 0x20000,
};

// Log type handed to the script log callback.
enum LogType : int {
  LogType_Error = 0,
  LogType_Assert = 1,
  LogType_Warning = 2,
  LogType_Log = 3,
  LogType_Exception = 4,
};

typedef void (*LogCallback)(const std::string& condition, const std::string& stackTrace, int type);
typedef void (*StackTraceProvider)(const std::string& message, std::string& callbackStackTrace,
                                   std::string& consoleStackTrace, int errorNumber, std::string& file,
                                   int& line, int mode, int instanceID);

void ReportLogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                      int instanceID = 0, int identifier = 0);
void ReportLogMessageString(const std::string& message, int errorNumber, const char* file, int line, int mode,
                            int instanceID = 0, int identifier = 0);
// Output stage; consoleStackTrace may be null (managed exceptions without a trace).
void WriteLogEntry(const char* message, const char* callbackStackTrace, const char* consoleStackTrace,
                   int errorNumber, const char* file, int line, int mode, int instanceID, int identifier);

LogType LogTypeFromMode(int mode);
void SetLogCallback(LogCallback callback, bool threaded);
void SetStackTraceProvider(StackTraceProvider provider);
// Removes the script log callback and the stack-trace provider (engine
// clean-up: what they call into is gone). Console output goes on.
void CleanupLogListeners();

// Undecorated console output (standard error, flushed per call).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(const char* format, va_list args);

// Redirects console output (tests capture it); null restores standard error.
// Returns the previous redirection target.
typedef void (*ConsoleSink)(const char* text);
ConsoleSink SetConsoleSink(ConsoleSink sink);

// The reporter's source path below the engine tree ("Runtime/Threads/Thread.cpp").
constexpr const char* KorvoSourcePath(const char* path) {
  const char* best = path;
  for (const char* p = path; *p; ++p) {
    if (p[0] == 'R' && p[1] == 'u' && p[2] == 'n' && p[3] == 't' && p[4] == 'i' && p[5] == 'm' &&
        p[6] == 'e' && p[7] == '/')
      best = p;
  }
  return best;
}
// The reporter's source as reports name it: that path without its extension
// ("Runtime/Threads/Thread"). Built at compile time, so each use is a
// constant string of the program.
template <size_t N>
struct KorvoSourceName {
  char text[N] = {};
  constexpr explicit KorvoSourceName(const char (&file)[N]) {
    const char* start = KorvoSourcePath(file);
    const char* end = start;
    const char* extension = nullptr;
    for (; *end; ++end) {
      if (*end == '.') extension = end;
      if (*end == '/') extension = nullptr;
    }
    if (!extension) extension = end;
    size_t i = 0;
    for (const char* p = start; p != extension; ++p) text[i++] = *p;
    text[i] = '\0';
  }
};
#define KORVO_FILE                                                                      \
  ([]() -> const char* {                                                                \
    static constexpr KorvoSourceName<sizeof(__FILE__)> kKorvoSourceName(__FILE__);      \
    return kKorvoSourceName.text;                                                       \
  }())

#define DebugStringToFile(msg, err, file, line, mode, id) ReportLogMessage(msg, err, file, line, mode, id)
#define ErrorString(msg) ReportLogMessageString(msg, 0, KORVO_FILE, __LINE__, kError)
#define ErrorStringObject(msg, obj) \
  ReportLogMessageString(msg, 0, KORVO_FILE, __LINE__, kError, (obj) ? (obj)->GetInstanceID() : 0)
#define ErrorStringWithNumber(msg, err) ReportLogMessageString(msg, err, KORVO_FILE, __LINE__, kError)
#define WarningString(msg) ReportLogMessageString(msg, 0, KORVO_FILE, __LINE__, kScriptingWarning)
#define LogString(msg) ReportLogMessageString(msg, 0, KORVO_FILE, __LINE__, kLog)
#define FatalErrorString(msg) ReportLogMessageString(msg, 0, KORVO_FILE, __LINE__, kError | kFatal | kReportBug)
// Internal consistency check: reports the failed condition's text and goes on.
#define AssertIf(cond)                                                         \
  do {                                                                         \
    if (cond) ReportLogMessage(#cond, 0, KORVO_FILE, __LINE__, kError);        \
  } while (0)
#define Assert(cond)                                                           \
  do {                                                                         \
    if (!(cond)) ReportLogMessage(#cond, 0, KORVO_FILE, __LINE__, kError);     \
  } while (0)
