#pragma once
// Full-screen movie playback over the shell's movie player: the player is
// paused (state 2) while a movie plays and resumed when it ends, fails, or
// is cancelled by a touch on the cancel view. MoviePlayerContext drives the
// movie player directly and never starts a movie within 0.75 s of the
// previous one's end; MoviePlayerContext_OS_3_2 presents it at once with a
// cancel view over the whole window. Update delivers delayed starts and the
// player's notifications; the shell's run loop updates every live context
// once a frame (UpdateMoviePlayerContexts), paused or not. Main thread.
#include <memory>
#include <string>

#include "Platform/Shell/Application.h"
#include "Platform/Shell/MoviePlayer.h"

struct ColorRGBAf {
  float r = 0, g = 0, b = 0, a = 1;
};

class MoviePlayerContext;

// A transparent view over the movie; a touch ending on it more than 0.5 s
// after it appeared stops the movie.
class CancelMovieView : public shell::View {
 public:
  CancelMovieView(const shell::Rect& frame, MoviePlayerContext* context, float startTime)
      : shell::View(frame), moviePlayerContext(context), movieStartTime(startTime) {}
  void TouchesEnded();

  MoviePlayerContext* moviePlayerContext;  // not owned; cleared when the context finishes
  float movieStartTime;
};

class MoviePlayerContext {
 public:
  static constexpr double kMinimumGap = 0.75;

  // Registers the context with the frame's updates until it is destroyed.
  MoviePlayerContext();
  // Finishes a movie still held.
  virtual ~MoviePlayerContext();
  MoviePlayerContext(const MoviePlayerContext&) = delete;
  MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

  static bool isPlaying();
  // The time of the last finish (seconds since start-up; 0 before any).
  static double GetLastFinishTime();

  virtual void InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode,
                           int scalingMode, bool cancelOnTouch);
  virtual void ActuallyStartTheMovie(const std::string& url);
  virtual void MoviePreloadDidFinish(const std::string& error);
  virtual void MoviePlayBackDidFinish() { Finish(); }
  virtual void Stop();
  virtual void Finish();
  // Runs the delayed start when it is due, then the player's notifications.
  void Update();
  // Whether the movie view is up (the shell is told, see below).
  bool IsMovieViewShown() const { return m_ViewShown; }

  shell::MoviePlayer* GetMoviePlayer() const { return moviePlayer.get(); }
  CancelMovieView* GetCancelView() const { return auxView.get(); }
  // When the delayed start will run (seconds since start-up); -1 when none.
  double GetPendingStartTime() const { return m_PendingStart; }

 protected:
  void CreatePlayer(const std::string& url);
  void ShowCancelView();
  void MarkFinished();
  // Tells the shell that the movie view is up or gone (only on a change).
  void SetMovieViewShown(bool shown);

  std::unique_ptr<shell::MoviePlayer> moviePlayer;
  std::unique_ptr<CancelMovieView> auxView;
  int movieControlMode = 0;
  int scalingMode = 0;
  ColorRGBAf backgroundColor;
  bool cancelOnTouch = false;

 private:
  double m_PendingStart = -1;
  std::string m_PendingURL;
  bool m_ViewShown = false;
};

// One frame of every live context (Update); contexts that finish, or are
// destroyed, meanwhile are no trouble. The shell's run loop calls it.
void UpdateMoviePlayerContexts();

// Where the movie view's coming and going goes (the app shell's
// movie-playing flag); null restores the neutral slot, which only drops it.
using MovieViewListener = void (*)(bool shown);
void SetMovieViewListener(MovieViewListener listener);

class MoviePlayerContext_OS_3_2 : public MoviePlayerContext {
 public:
  void InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode, int scalingMode,
                   bool cancelOnTouch) override;
  // When the movie view cannot be made the player resumes at once.
  void ActuallyStartTheMovie(const std::string& url) override;
  void MoviePreloadDidFinish(const std::string&) override {}
  void Stop() override { Finish(); }
  void Finish() override;
};
