// Device and system information over the shell: the lookup tables, what is
// cached, the clock and the application folders.
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Tests/Input/InputTestEnvironment.h"

namespace {

using DeviceInfoTest = ShellFixture;

// Language codes ignore case ("PT" and "pt" agree), but a region suffix such as "pt-PT" is not
// stripped, so it gets 40 like unknown, one-letter and empty codes; "iw"/"he" and "hr"/"sr" share
// answers.
TEST(DeviceInfoTables, LanguageCodes) {
  const std::pair<const char*, int> cases[] = {
      {"PT", 28}, {"pt", 28}, {"pt-PT", 40}, {"en", 10}, {"af", 0}, {"iw", 17}, {"he", 17},
      {"in", 20}, {"hr", 31}, {"sr", 31},    {"vi", 39}, {"xx", 40}, {"e", 40},  {"", 40}};
  for (const auto& c : cases) EXPECT_EQ(SystemLanguageFromCode(c.first), c.second) << c.first;
}

// Machine names match case-sensitively: "ipad2,3" and any name missing from the table give 0.
TEST(DeviceInfoTables, MachineNames) {
  const std::pair<const char*, int> cases[] = {{"iPhone1,1", 1}, {"iPhone3,2", 8}, {"iPod4,1", 9},
                                               {"iPad1,1", 7},   {"iPad2,3", 10},  {"iPhone4,1", 0},
                                               {"ipad2,3", 0},   {"x86_64", 0}};
  for (const auto& c : cases) EXPECT_EQ(DeviceGenerationFromMachineName(c.first), c.second) << c.first;
}

// 0x40000 alone gives 0, but added to 0x2 or 0x6 it gives 1.
TEST(DeviceInfoTables, ReachabilityFlags) {
  const std::pair<uint32_t, int> cases[] = {{0x2, 2}, {0x40002, 1}, {0x6, 0}, {0x40006, 1}, {0x0, 0}, {0x40000, 0}};
  for (const auto& c : cases) EXPECT_EQ(ReachabilityFromFlags(c.first), c.second) << std::hex << c.first;
}

TEST_F(DeviceInfoTest, LanguageIsReadOnceFromTheFirstPreferredLanguage) {
  m_Shell->SetPreferredLanguages({"PT", "en"});
  InstallPlatformShell(m_Shell.get());
  EXPECT_EQ(GetSystemLanguage(), 28);
  m_Shell->SetPreferredLanguages({"en"});
  EXPECT_EQ(GetSystemLanguage(), 28);  // cached for the process

  // Installing the shell again drops the cached language, so an empty preference list yields 40.
  m_Shell->SetPreferredLanguages({});
  InstallPlatformShell(m_Shell.get());
  EXPECT_EQ(GetSystemLanguage(), 40);
}

// Generation and model keep their first answers until the shell is installed again, while
// reachability asks the shell on every call and gives 0 when the flags cannot be read.
TEST_F(DeviceInfoTest, DeviceAnswersAreCachedReachabilityIsNot) {
  m_Shell->SetMachineName("iPad2,3");
  m_Shell->SetDeviceModel("iPad");
  InstallPlatformShell(m_Shell.get());
  EXPECT_EQ(GetDeviceGeneration(), 10);
  EXPECT_EQ(GetDeviceModel(), "iPad");
  m_Shell->SetMachineName("iPhone1,1");
  m_Shell->SetDeviceModel("iPhone");
  EXPECT_EQ(GetDeviceGeneration(), 10);
  EXPECT_EQ(GetDeviceModel(), "iPad");

  m_Shell->SetReachabilityFlags(0x40002);
  EXPECT_EQ(GetInternetReachability(), 1);
  m_Shell->SetReachabilityFlags(0x2);
  EXPECT_EQ(GetInternetReachability(), 2);
  m_Shell->SetReachabilityUnreadable();
  EXPECT_EQ(GetInternetReachability(), 0);
}

// Forbidding the screen to darken disables the shell's idle timer.
TEST_F(DeviceInfoTest, ScreenCanDarkenIsTheIdleTimer) {
  SetScreenCanDarken(false);
  EXPECT_FALSE(GetScreenCanDarken());
  EXPECT_TRUE(m_Shell->IsIdleTimerDisabled());
  SetScreenCanDarken(true);
  EXPECT_TRUE(GetScreenCanDarken());
}

// The clock starts at the first call, also at a tick count of 0, and
// converts ticks through the timebase.
TEST_F(DeviceInfoTest, TimeSinceStartupCountsFromTheFirstCall) {
  m_Shell->SetTicks(0);
  m_Shell->SetTimebase(shell::Timebase{125, 3});  // 41.67 ns per tick
  InstallPlatformShell(m_Shell.get());
  EXPECT_EQ(GetTimeSinceStartup(), 0.0);
  // 24,000,000 ticks times 125/3 ns is 1,000,000,000 ns, one second after the first call at tick
  // 0.
  m_Shell->SetTicks(24000000);  // one second
  EXPECT_NEAR(GetTimeSinceStartup(), 1.0, 1e-12);
  m_Shell->AdvanceSeconds(0.5);
  EXPECT_NEAR(GetTimeSinceStartup(), 1.5, 1e-9);
}

TEST_F(DeviceInfoTest, CopyBufferAndFolders) {
  // The copy buffer hands back the same bytes it was given.
  SetSystemCopyBuffer("copied \xe2\x9c\x93");
  EXPECT_EQ(GetSystemCopyBuffer(), "copied \xe2\x9c\x93");

  m_Shell->SetBundlePath("/games/Korvo.app");
  m_Shell->SetDocumentsFolder("/home/p/Documents");
  InstallPlatformShell(m_Shell.get());
  EXPECT_EQ(GetAppBundlePath(), "/games/Korvo.app");
  // The data path is the cached bundle path with "/Data" appended.
  EXPECT_EQ(GetDataPath(), "/games/Korvo.app/Data");
  EXPECT_EQ(GetDocumentsDirectoryPath(), "/home/p/Documents");
  m_Shell->SetBundlePath("/elsewhere");
  m_Shell->SetDocumentsFolder("/home/q/Documents");
  EXPECT_EQ(GetAppBundlePath(), "/games/Korvo.app");  // cached
  EXPECT_EQ(GetDocumentsDirectoryPath(), "/home/q/Documents");  // asked each time
}

}  // namespace
