#pragma once
// The platform's full-screen movie player, standing in for the media
// framework: nothing is drawn or heard; a movie "plays" for its file's
// length and then reports that playback finished. The length is the
// duration an MP4/QuickTime file records in its movie header ("moov" /
// "mvhd"); a file without one plays for 0 s. A file that cannot be read
// fails its preload with an error text. Time comes from the shell's
// absolute clock; Update (the run loop) delivers the notifications.
#include <functional>
#include <memory>
#include <string>

namespace shell {

class Shell;

// The duration in seconds an MP4/QuickTime file records; -1 when the file
// cannot be read, 0 when it records none.
double ReadMovieFileDuration(const std::string& path);

class MoviePlayer {
 public:
  // Called once the preload is done: empty error on success.
  using PreloadDidFinish = std::function<void(const std::string& error)>;
  using PlaybackDidFinish = std::function<void()>;

  // url: a file path or "file://" URL. The shell is not owned.
  MoviePlayer(Shell& shell, const std::string& url);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  void SetPreloadDidFinish(PreloadDidFinish callback) { m_PreloadDidFinish = std::move(callback); }
  void SetPlaybackDidFinish(PlaybackDidFinish callback) { m_PlaybackDidFinish = std::move(callback); }
  // Passed through unchanged; nothing uses them here.
  void SetBackgroundColor(float r, float g, float b, float a);
  void SetControlMode(int mode) { m_ControlMode = mode; }
  void SetScalingMode(int mode) { m_ScalingMode = mode; }

  void Play();
  void Pause();
  // Ends playback without the finished notification.
  void Stop();
  // Delivers what is due: the preload result first, then the end of playback.
  void Update();

  bool IsPlaying() const { return m_Playing; }
  double GetDuration() const { return m_Duration; }
  int GetControlMode() const { return m_ControlMode; }
  int GetScalingMode() const { return m_ScalingMode; }

 private:
  double Now() const;

  Shell& m_Shell;
  std::string m_Path;
  double m_Duration = -1;
  bool m_PreloadReported = false;
  bool m_Playing = false;
  double m_PlayedBefore = 0;  // seconds played before the last pause
  double m_PlayStart = 0;
  float m_Background[4] = {0, 0, 0, 1};
  int m_ControlMode = 0;
  int m_ScalingMode = 0;
  PreloadDidFinish m_PreloadDidFinish;
  PlaybackDidFinish m_PlaybackDidFinish;
};

}  // namespace shell
