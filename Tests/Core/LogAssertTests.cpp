/*
 * Tests the logging path. ReportLogMessage and WriteLogEntry format a message with an optional
 * trace, error number, file and line, then write it to the console sink, or to standard error when
 * no sink is set. LogTypeFromMode turns a mode bit mask into the LogType handed to the log
 * callback. An installed stack trace provider can replace the traces, file and line before
 * anything is written. The callback runs only on the main thread unless it was registered as
 * threaded, and reports raised from inside the callback or the sink are dropped. Also checks how
 * KorvoSourcePath and KorvoSourceName shorten source paths for the Assert macros.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace {

// Worker threads write here too, so one mutex guards both the console text and the recorded calls.
Mutex gCaptureMutex;
std::string gConsole;

void CaptureConsole(const char* text) {
  Mutex::AutoLock lock(gCaptureMutex);
  gConsole += text;
}

struct CallbackCall {
  std::string condition;
  std::string stackTrace;
  int type;
  bool onMainThread;
};
std::vector<CallbackCall> gCalls;

void RecordCallback(const std::string& condition, const std::string& stackTrace, int type) {
  Mutex::AutoLock lock(gCaptureMutex);
  // Stores whether the call came on the main thread, to check how callbacks are routed.
  gCalls.push_back({condition, stackTrace, type, Thread::IsMainThread()});
}

class LogAssertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Marks the thread running the tests as main; a non-threaded callback reaches only that
    // thread.
    Thread::SetMainThread();
    m_PreviousSink = SetConsoleSink(&CaptureConsole);
    gConsole.clear();
    gCalls.clear();
  }
  void TearDown() override {
    SetLogCallback(nullptr, false);
    SetStackTraceProvider(nullptr);
    SetConsoleSink(m_PreviousSink);
  }
  std::string Console() {
    Mutex::AutoLock lock(gCaptureMutex);
    return gConsole;
  }

 private:
  ConsoleSink m_PreviousSink = nullptr;
};

TEST_F(LogAssertTest, ReportFormatsWithAndWithoutErrorNumber) {
  ReportLogMessage("M", 0, "F", 12, kError);
  // Error number 0 leaves out the "Error:" part. The message is followed by a line holding a
  // single space, then the location and a blank line.
  EXPECT_EQ(Console(), "M\n \n(Filename: F Line: 12)\n\n");
  gConsole.clear();
  ReportLogMessage("M", 5, "F", 12, kError);
  EXPECT_EQ(Console(), "M\n \n(Error: 5 Filename: F Line: 12)\n\n");
}

struct EntryCase {
  const char* message;
  const char* consoleTrace;
  int errorNumber;
  const char* file;
  int line;
  const char* expected;
};

TEST_F(LogAssertTest, WriteLogEntryChoosesTheFormatByNewlineAndErrorNumber) {
  // Without a newline in the message and with no console trace (the first two cases), the location
  // goes on the same line as the message. A newline in the message, or any console trace at all,
  // even an empty one, switches to the multi-line form with the trace after the message.
  const EntryCase cases[] = {
      {"Exc", nullptr, 0, "", -1, "Exc (Filename:  Line: -1)\n"},
      {"Exc", nullptr, 7, "F", 3, "Exc (Error: 7 Filename: F Line: 3)\n"},
      {"a\nb", nullptr, 0, "F", 1, "a\nb \n(Filename: F Line: 1)\n\n"},
      {"M", "at X\nat Y", 0, "F", 2, "M\nat X\nat Y \n(Filename: F Line: 2)\n\n"},
      {"M", "", 9, "F", 4, "M\n \n(Error: 9 Filename: F Line: 4)\n\n"},
  };
  for (const EntryCase& c : cases) {
    gConsole.clear();
    // The mode passed here is one the table below classes as LogType_Exception.
    WriteLogEntry(c.message, "", c.consoleTrace, c.errorNumber, c.file, c.line, 0x20104, 0, 0);
    EXPECT_EQ(Console(), c.expected) << c.message;
  }
}

// Each row gives a mode and its expected type. For example, 0x82 is an Assert while 0x80 alone is
// a Warning, and 0x4100 is an Error while 0x4200 is a Warning. These show that the order in which
// bit groups are checked decides the result.
TEST(LogTypeFromMode, ClassifiesByTheFirstMatchingBitGroup) {
  const struct {
    int mode;
    LogType type;
  } cases[] = {
      {0x1000, LogType_Warning}, {0x4000, LogType_Log},     {0, LogType_Log},          {0x20001, LogType_Exception},
      {0x20104, LogType_Exception}, {0x8011, LogType_Error}, {0x804, LogType_Error},    {0x44, LogType_Error},
      {0x4100, LogType_Error},   {0x4200, LogType_Warning},  {0x4400, LogType_Log},     {0x2, LogType_Assert},
      {0x3, LogType_Error},      {0x82, LogType_Assert},     {0x80, LogType_Warning},   {0x2000, LogType_Error},
      {0x8000, LogType_Log},
  };
  for (const auto& c : cases) EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
}

TEST_F(LogAssertTest, StackTraceProviderSuppliesTracesFileAndLine) {
  // The provider receives the message and the instance id and may overwrite both traces, the file
  // and the line. The console line then shows Scripts/Game.cs instead of Runtime/X.cpp.
  SetStackTraceProvider([](const std::string& message, std::string& callbackTrace, std::string& consoleTrace, int,
                           std::string& file, int& line, int, int instanceID) {
    callbackTrace = "cb:" + message;
    consoleTrace = "console trace " + std::to_string(instanceID);
    file = "Scripts/Game.cs";
    line = 77;
  });
  SetLogCallback(&RecordCallback, false);
  // The mode 0x4100 maps to LogType_Error in the table above; 42 is the instance id the provider
  // prints.
  ReportLogMessage("boom", 0, "Runtime/X.cpp", 1, 0x4100, 42);
  EXPECT_EQ(Console(), "boom\nconsole trace 42 \n(Filename: Scripts/Game.cs Line: 77)\n\n");
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].condition, "boom");
  EXPECT_EQ(gCalls[0].stackTrace, "cb:boom");
  EXPECT_EQ(gCalls[0].type, LogType_Error);
}

TEST_F(LogAssertTest, ReportsFromInsideTheCallbackOrConsoleAreDropped) {
  SetLogCallback(
      [](const std::string& condition, const std::string& trace, int type) {
        RecordCallback(condition, trace, type);
        // This nested report is dropped: neither the console nor the callback sees it.
        ReportLogMessage("inner", 0, "F", 2, kError);
      },
      false);
  ReportLogMessage("outer", 0, "F", 1, kError);
  EXPECT_EQ(Console(), "outer\n \n(Filename: F Line: 1)\n\n");
  EXPECT_EQ(gCalls.size(), 1u);

  SetLogCallback(nullptr, false);
  gConsole.clear();
  // This sink reports again while it is writing. The nested report must not reach the sink or
  // recurse.
  SetConsoleSink([](const char* text) {
    CaptureConsole(text);
    ReportLogMessage("from the console", 0, "F", 3, kError);
  });
  ReportLogMessage("outer", 0, "F", 1, kError);
  EXPECT_EQ(Console(), "outer\n \n(Filename: F Line: 1)\n\n");
  // The flag is cleared afterwards: the next report prints.
  SetConsoleSink(&CaptureConsole);
  ReportLogMessage("next", 0, "F", 4, kError);
  EXPECT_EQ(Console(), "outer\n \n(Filename: F Line: 1)\n\nnext\n \n(Filename: F Line: 4)\n\n");
}

void* ReportFromWorker(void*) {
  ReportLogMessage("worker", 0, "F", 9, kLog);
  return nullptr;
}

void ReportOnWorkerThread() {
  Thread worker;
  worker.Run(&ReportFromWorker, nullptr);
  worker.WaitForExit(false);
}

TEST_F(LogAssertTest, WorkerReportsReachOnlyAThreadedCallback) {
  SetLogCallback(&RecordCallback, false);
  // With a non-threaded callback, a worker's report still reaches the console but not the
  // callback.
  ReportOnWorkerThread();
  EXPECT_EQ(Console(), "worker\n \n(Filename: F Line: 9)\n\n");
  EXPECT_TRUE(gCalls.empty());

  // Passing true registers the callback as threaded, so it runs on the reporting worker itself.
  SetLogCallback(&RecordCallback, true);
  ReportOnWorkerThread();
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].condition, "worker");
  EXPECT_EQ(gCalls[0].type, LogType_Log);
  EXPECT_FALSE(gCalls[0].onMainThread);

  // The main thread always reaches the non-threaded callback.
  SetLogCallback(&RecordCallback, false);
  ReportLogMessage("main", 0, "F", 1, kLog);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_TRUE(gCalls[1].onMainThread);
}

TEST_F(LogAssertTest, NoThreadIsMainBeforeItIsRecorded) {
  // Zero clears the recorded main thread. No thread then counts as main, so the non-threaded
  // callback is skipped while the console still prints. SetMainThread restores it for later tests.
  Thread::mainThreadId = 0;
  SetLogCallback(&RecordCallback, false);
  ReportLogMessage("early", 0, "F", 1, kError);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(Console(), "early\n \n(Filename: F Line: 1)\n\n");
  Thread::SetMainThread();
}

TEST(ConsoleOutput, GoesToStandardErrorWithoutAnySettings) {
  ::testing::internal::CaptureStderr();
  ConsolePrintf("start-up %d\n", 3);
  ReportLogMessage("failed", 0, "Runtime/Misc/Player.cpp", 5, kError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "start-up 3\nfailed\n \n(Filename: Runtime/Misc/Player.cpp Line: 5)\n\n");
}

TEST(ConsoleOutput, SinkRedirectsAndReturnsThePrevious) {
  ConsoleSink first = SetConsoleSink(&CaptureConsole);
  // A null sink is the default, which means standard error.
  EXPECT_EQ(first, nullptr);
  gConsole.clear();
  ConsolePrintf("%s=%d", "x", 1);
  // Puts null back, leaving standard error as the output for later tests.
  EXPECT_EQ(SetConsoleSink(nullptr), &CaptureConsole);
  EXPECT_EQ(gConsole, "x=1");
}

TEST_F(LogAssertTest, MacrosReportTheFailedConditionWithTheTreePath) {
  // KorvoSourcePath works at compile time and keeps everything from the last "Runtime/" onward;
  // the second example contains two. A path without "Runtime/" comes back whole.
  static_assert(std::char_traits<char>::length(KorvoSourcePath("/src/korvo/Runtime/Threads/Thread.cpp")) ==
                    std::char_traits<char>::length("Runtime/Threads/Thread.cpp"),
                "path below the tree");
  EXPECT_STREQ(KorvoSourcePath("/a/Runtime/b/Runtime/Threads/Thread.cpp"), "Runtime/Threads/Thread.cpp");
  EXPECT_STREQ(KorvoSourcePath("Tests/Core/X.cpp"), "Tests/Core/X.cpp");
  // Reports name the source without its extension, as the engine writes it.
  static constexpr char kThread[] = "/src/korvo/Runtime/Threads/Thread.cpp";
  static constexpr char kHeader[] = "/a/Runtime/b/Runtime/Serialize/CacheWrap.h";
  static constexpr char kDotted[] = "/x.y/Runtime/Misc/Save.And.Load";
  static constexpr char kBare[] = "Makefile";
  // KorvoSourceName trims the path the same way and drops only the last extension, so
  // "Save.And.Load" keeps "Save.And" and a name without a dot is unchanged.
  EXPECT_STREQ(KorvoSourceName<sizeof(kThread)>(kThread).text, "Runtime/Threads/Thread");
  EXPECT_STREQ(KorvoSourceName<sizeof(kHeader)>(kHeader).text, "Runtime/Serialize/CacheWrap");
  EXPECT_STREQ(KorvoSourceName<sizeof(kDotted)>(kDotted).text, "Runtime/Misc/Save.And");
  EXPECT_STREQ(KorvoSourceName<sizeof(kBare)>(kBare).text, "Makefile");
  // This test file lies outside any Runtime/ folder, so KORVO_FILE is the full path without its
  // extension. Only the last 26 characters are compared.
  const std::string here = KORVO_FILE;  // outside the engine tree: the whole path
  ASSERT_GE(here.size(), 26u);
  EXPECT_EQ(here.substr(here.size() - 26), "/Tests/Core/LogAssertTests");
  const int rc = 3;
  // The report must quote the source line of the Assert call that follows.
  const int assertLine = __LINE__ + 1;
  Assert(rc == 0);
  AssertIf(rc == 0);  // holds: no report
  const std::string expected = "rc == 0\n \n(Filename: " + here + " Line: " +
                               std::to_string(assertLine) + ")\n\n";
  // Only the failed Assert was printed: the condition's text, then its location.
  EXPECT_EQ(Console(), expected);
}

}  // namespace
