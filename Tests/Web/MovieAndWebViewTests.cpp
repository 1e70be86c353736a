// Movie playback, the web view and URL opening over the shell's stand-ins,
// on the deterministic shell's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Shell/DeterministicShell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"
#include "PlatformDependent/iPhonePlayer/WebViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

void AppendU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

// A QuickTime file of nothing but a movie header recording seconds.
std::string WriteMovie(const std::string& name, uint32_t seconds) {
  std::string mvhd;
  AppendU32(mvhd, 0);  // version 0, flags
  AppendU32(mvhd, 0);  // created
  AppendU32(mvhd, 0);  // modified
  AppendU32(mvhd, 600);  // time scale
  AppendU32(mvhd, seconds * 600);
  mvhd += std::string(80, '\0');
  std::string box;
  AppendU32(box, uint32_t(8 + mvhd.size()));
  box += "mvhd" + mvhd;
  std::string file;
  AppendU32(file, 16);
  file += "ftypqt  ";
  AppendU32(file, 0);
  AppendU32(file, uint32_t(8 + box.size()));
  file += "moov" + box;
  const std::string path = TestTemporaryPath(name);
  WriteBytesToFile(file.data(), int(file.size()), path);
  return path;
}

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Shell.reset(new shell::DeterministicShell());
    m_Shell->SetTimebase({1, 1});
    m_Shell->SetTicks(1000000000ull);
    InstallPlatformShell(m_Shell.get());
    GetTimeSinceStartup();  // the clock's origin
    SetPlayerPauseHost(&m_Pause);
  }
  void TearDown() override {
    SetPlayerPauseHost(nullptr);
    InstallPlatformShell(nullptr);
  }
  void Advance(double seconds) { m_Shell->AdvanceSeconds(seconds); }

  std::unique_ptr<shell::DeterministicShell> m_Shell;
  PlayerPauseHost m_Pause;
};

}  // namespace

TEST(MovieFile, DurationComesFromTheMovieHeader) {
  EXPECT_DOUBLE_EQ(3.0, shell::ReadMovieFileDuration(WriteMovie("three.mov", 3)));
  EXPECT_EQ(-1.0, shell::ReadMovieFileDuration(TestTemporaryPath("absent.mov")));
  const std::string text = TestTemporaryPath("text.mov");
  WriteBytesToFile("not a movie", 11, text);
  EXPECT_EQ(0.0, shell::ReadMovieFileDuration(text));
}

TEST_F(StandInTest, MoviePlaysForItsLengthWithThePlayerPaused) {
  const std::string movie = WriteMovie("two.mov", 2);
  MoviePlayerContext_OS_3_2 context;
  context.InitAndPlay(movie, {}, 1, 2, false);
  EXPECT_TRUE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(2, m_Pause.GetPlayerPause());
  Advance(1.5);
  context.Update();
  EXPECT_TRUE(MoviePlayerContext::isPlaying());
  Advance(0.6);
  context.Update();
  EXPECT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(0, m_Pause.GetPlayerPause());
  EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), MoviePlayerContext::GetLastFinishTime());
}

TEST_F(StandInTest, ATouchCancelsTheMovieOnlyAfterHalfASecond) {
  MoviePlayerContext_OS_3_2 context;
  context.InitAndPlay(WriteMovie("ten.mov", 10), {}, 0, 0, true);
  CancelMovieView* view = context.GetCancelView();
  ASSERT_NE(nullptr, view);
  EXPECT_TRUE(view->IsInWindow());
  Advance(0.3);
  view->TouchesEnded();
  EXPECT_TRUE(MoviePlayerContext::isPlaying());
  Advance(0.3);
  view->TouchesEnded();
  EXPECT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(0, m_Pause.GetPlayerPause());
  EXPECT_EQ(nullptr, context.GetCancelView());
  EXPECT_TRUE(m_Shell->GetApplication().GetKeyWindowViews().empty());
}

TEST_F(StandInTest, AMovieThatCannotBeShownResumesThePlayer) {
  ConsoleCapture console;
  MoviePlayerContext_OS_3_2 context;
  context.InitAndPlay(TestTemporaryPath("missing.mov"), {}, 0, 0, true);
  EXPECT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(0, m_Pause.GetPlayerPause());
  EXPECT_TRUE(m_Shell->GetApplication().GetKeyWindowViews().empty());
}

TEST_F(StandInTest, ANewMovieWaitsUntilThreeQuartersOfASecondAfterTheLast) {
  const std::string movie = WriteMovie("one.mov", 1);
  Advance(1.0);  // well past the last finish (none yet: time 0)
  MoviePlayerContext first;
  first.InitAndPlay(movie, {}, 0, 0, false);
  ASSERT_NE(nullptr, first.GetMoviePlayer());
  first.Update();  // preload done: playing
  Advance(1.0);
  first.Update();
  ASSERT_FALSE(MoviePlayerContext::isPlaying());

  Advance(0.3);
  MoviePlayerContext second;
  second.InitAndPlay(movie, {}, 0, 0, false);
  EXPECT_EQ(nullptr, second.GetMoviePlayer());
  EXPECT_NEAR(GetTimeSinceStartup() + 0.55, second.GetPendingStartTime(), 1e-6);
  Advance(0.5);
  second.Update();
  EXPECT_EQ(nullptr, second.GetMoviePlayer());
  Advance(0.06);
  second.Update();
  EXPECT_NE(nullptr, second.GetMoviePlayer());
}

TEST_F(StandInTest, WebViewShowsItsViewsAndAnEscapedErrorPage) {
  WebViewController controller;
  const shell::Rect web = controller.GetWebView().GetFrame();
  const shell::Rect button = controller.GetCloseButton().GetFrame();
  EXPECT_EQ(16, web.y);
  EXPECT_EQ(448, web.y + web.height);
  EXPECT_EQ(448, button.y);
  EXPECT_EQ(480, button.y + button.height);
  EXPECT_EQ(320, web.width);
  EXPECT_EQ("Close", controller.GetCloseButton().GetTitle());

  controller.Load("bogus:<script>alert('x')</script>");
  EXPECT_FALSE(m_Shell->GetApplication().IsStatusBarHidden());
  EXPECT_EQ(2u, m_Shell->GetApplication().GetKeyWindowViews().size());
  EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>unsupported URL</font></center></html>",
            controller.GetWebView().GetHTML());
  controller.WebViewDidFailLoadWithError("<b>\"bad\" & 'worse'</b>");
  EXPECT_NE(std::string::npos,
            controller.GetWebView().GetHTML().find("&lt;b&gt;&quot;bad&quot; &amp; &#39;worse&#39;&lt;/b&gt;"));

  // Closing resumes the player even when the web view did not pause it.
  m_Pause.SetPlayerPause(1);
  controller.GetCloseButton().TouchUpInside();
  EXPECT_EQ(0, m_Pause.GetPlayerPause());
  EXPECT_TRUE(m_Shell->GetApplication().IsStatusBarHidden());
  EXPECT_TRUE(m_Shell->GetApplication().GetKeyWindowViews().empty());

  controller.Load("http://example.com/");
  EXPECT_EQ("http://example.com/", controller.GetWebView().GetURL());
}

TEST_F(StandInTest, URLsOpenOnlyInWindowModeAndLogsHideCredentials) {
  std::vector<std::string> opened;
  m_Shell->GetApplication().SetURLOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  {
    ConsoleCapture console;
    OpenURL("http://user:secret@example.com/page");
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(std::string::npos, console.Text().find("OpenURL: http://example.com/page"));
    EXPECT_EQ(std::string::npos, console.Text().find("secret"));
  }
  m_Shell->GetApplication().SetWindowMode(true);
  OpenURL("https://example.com/");
  {
    ConsoleCapture console;
    OpenURL("file:///etc/passwd");
    OpenURL("-http://x");
  }
  EXPECT_EQ((std::vector<std::string>{"https://example.com/"}), opened);
}
