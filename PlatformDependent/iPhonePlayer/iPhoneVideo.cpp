/*
 * Plays full-screen movies for scripts through the shell's movie player and pauses the game while
 * one plays. Each MoviePlayerContext adds itself to a global list, which UpdateMoviePlayerContexts
 * ticks. InitAndPlay pauses the game, then starts the movie at once or defers the start until
 * kMinimumGap has passed since the last finish. A successful preload starts playback and, if
 * asked, a cancel view. MarkFinished stops the player, lifts the pause, records the finish time
 * and reports the movie view hidden to the optional listener. The OS_3_2 variant starts playback
 * immediately without a preload and reports the view shown itself.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"

#include <algorithm>
#include <vector>

#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {
// Shared by all contexts. InitAndPlay sets it and MarkFinished clears it.
bool gMoviePlaying = false;
// Time of the last finish, which spaces consecutive movie starts by kMinimumGap.
double gLastFinishTime = 0;
// The live contexts, in creation order (few: one movie plays at a time).
std::vector<MoviePlayerContext*> gContexts;
MovieViewListener gMovieViewListener = nullptr;

// Keeps an update pass from calling into a context destroyed earlier in that pass.
bool IsLive(const MoviePlayerContext* context) {
  return std::find(gContexts.begin(), gContexts.end(), context) != gContexts.end();
}

const shell::Rect kWindowFrame = {0, 0, 320, 480};
}  // namespace

void CancelMovieView::TouchesEnded() {
  // A touch ending within 0.5 s of the start does nothing. For example, with a start at 10.0 s, a
  // touch ending at 10.3 s is ignored.
  if (float(GetTimeSinceStartup()) - movieStartTime < 0.5f) return;
  RemoveFromSuperview();
  // A context that has finished cleared itself from its view.
  if (moviePlayerContext) moviePlayerContext->Stop();
}

MoviePlayerContext::MoviePlayerContext() { gContexts.push_back(this); }

// Unregisters first. A context still holding a player is finished, which lifts the pause and
// informs the listener.
MoviePlayerContext::~MoviePlayerContext() {
  gContexts.erase(std::remove(gContexts.begin(), gContexts.end(), this), gContexts.end());
  if (moviePlayer) MarkFinished();
  SetMovieViewShown(false);
}

void UpdateMoviePlayerContexts() {
  // A copy: a context's notifications may end or make others.
  const std::vector<MoviePlayerContext*> contexts = gContexts;
  // Each context is checked again before its update, since an earlier one may have destroyed it.
  for (MoviePlayerContext* context : contexts)
    if (IsLive(context)) context->Update();
}

void SetMovieViewListener(MovieViewListener listener) { gMovieViewListener = listener; }

void MoviePlayerContext::SetMovieViewShown(bool shown) {
  // Only changes reach the listener, so repeated hides are reported once.
  if (shown == m_ViewShown) return;
  m_ViewShown = shown;
  if (gMovieViewListener) gMovieViewListener(shown);
}

bool MoviePlayerContext::isPlaying() { return gMoviePlaying; }
double MoviePlayerContext::GetLastFinishTime() { return gLastFinishTime; }

void MoviePlayerContext::InitAndPlay(const std::string& url, const ColorRGBAf& color, int controlMode, int scaling,
                                     bool cancel) {
  gMoviePlaying = true;
  // Pause state 2 holds while the movie plays, and MarkFinished restores 0.
  SetPlayerPause(2);
  moviePlayer.reset();
  backgroundColor = color;
  movieControlMode = controlMode;
  scalingMode = scaling;
  cancelOnTouch = cancel;
  // For example, with a gap of 1.0 s and a finish 0.4 s ago, the start is deferred to now plus 0.7
  // s, and Update picks it up.
  const float elapsed = float(GetTimeSinceStartup() - gLastFinishTime);
  if (elapsed >= kMinimumGap) {
    ActuallyStartTheMovie(url);
  } else {
    m_PendingURL = url;
    m_PendingStart = GetTimeSinceStartup() + (kMinimumGap - elapsed) + 0.1;
  }
}

void MoviePlayerContext::CreatePlayer(const std::string& url) {
  moviePlayer.reset(new shell::MoviePlayer(GetPlatformShell(), url));
  moviePlayer->SetBackgroundColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
  moviePlayer->SetControlMode(movieControlMode);
  moviePlayer->SetScalingMode(scalingMode);
}

void MoviePlayerContext::ActuallyStartTheMovie(const std::string& url) {
  CreatePlayer(url);
  // The callbacks capture this. The context owns the player and drops it in MarkFinished.
  moviePlayer->SetPreloadDidFinish([this](const std::string& error) { MoviePreloadDidFinish(error); });
  moviePlayer->SetPlaybackDidFinish([this] { MoviePlayBackDidFinish(); });
}

void MoviePlayerContext::ShowCancelView() {
  auxView.reset(new CancelMovieView(kWindowFrame, this, float(GetTimeSinceStartup())));
  GetPlatformShell().GetApplication().AddSubviewToKeyWindow(*auxView);
}

void MoviePlayerContext::MoviePreloadDidFinish(const std::string& error) {
  if (!error.empty()) {
    ReportLogMessage(error.c_str(), 0, "PlatformDependent/iPhonePlayer/iPhoneVideo", 219, kError);
    Finish();
    return;
  }
  // Playback starts only after a preload without error. An error finishes the context, which lifts
  // the pause.
  moviePlayer->Play();
  if (cancelOnTouch) ShowCancelView();
}

void MoviePlayerContext::Stop() {
  if (moviePlayer) moviePlayer->Stop();
  // The shell's player reports no end after a stop: finishing is ours.
  Finish();
}

void MoviePlayerContext::MarkFinished() {
  // Detaches the cancel view before removing it, so that a late touch cannot stop this context.
  if (auxView) {
    auxView->moviePlayerContext = nullptr;
    auxView->RemoveFromSuperview();
  }
  if (moviePlayer) moviePlayer->Stop();
  moviePlayer.reset();
  SetPlayerPause(0);
  // Read by the next InitAndPlay for its gap check.
  gLastFinishTime = GetTimeSinceStartup();
  gMoviePlaying = false;
  SetMovieViewShown(false);
}

// Also drops the cancel view, which the destructor, calling only MarkFinished, leaves alone.
void MoviePlayerContext::Finish() {
  MarkFinished();
  auxView.reset();
}

void MoviePlayerContext::Update() {
  // A negative m_PendingStart means nothing is pending, so a due start runs once.
  if (m_PendingStart >= 0 && GetTimeSinceStartup() >= m_PendingStart) {
    m_PendingStart = -1;
    ActuallyStartTheMovie(m_PendingURL);
  }
  if (moviePlayer) moviePlayer->Update();
}

// Starts immediately, with no gap wait and no preload callback, and drops any previous cancel
// view.
void MoviePlayerContext_OS_3_2::InitAndPlay(const std::string& url, const ColorRGBAf& color, int controlMode,
                                            int scaling, bool cancel) {
  gMoviePlaying = true;
  SetPlayerPause(2);
  moviePlayer.reset();
  auxView.reset();
  backgroundColor = color;
  movieControlMode = controlMode;
  scalingMode = scaling;
  cancelOnTouch = cancel;
  ActuallyStartTheMovie(url);
}

void MoviePlayerContext_OS_3_2::ActuallyStartTheMovie(const std::string& url) {
  CreatePlayer(url);
  if (moviePlayer->GetDuration() < 0) {
    // No movie view could be made: nothing is presented, and the player
    // must not stay paused waiting for a finish that never comes.
    ReportLogMessage("The movie could not be played.", 0, "PlatformDependent/iPhonePlayer/iPhoneVideo", __LINE__,
                     kError);
    Finish();
    return;
  }
  moviePlayer->SetPlaybackDidFinish([this] { MoviePlayBackDidFinish(); });
  moviePlayer->Play();
  if (cancelOnTouch) ShowCancelView();
  // Reported shown only once play has started. Finish reports the view hidden.
  SetMovieViewShown(true);
}

void MoviePlayerContext_OS_3_2::Finish() {
  // Pauses before the base Finish stops and releases the player.
  if (moviePlayer) moviePlayer->Pause();
  MoviePlayerContext::Finish();
}
