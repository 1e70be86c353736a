#pragma once
// The AR kit stand-in: a camera device, a tracker with one trackable, virtual
// buttons kept but never pressed, the video background's settings and the
// camera picture. The picture comes from a folder of PNG files (frame n shows
// file n in name order, the last one after the end) or is generated: a desk
// seen from above with the printed target drawn at the scenario's pose. The
// tracker follows the scenario (ARScenario.h). Main thread; the scripts reach
// it through the platform-invoke entries, the shell through QCARKorvoPlayer.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ARKit/ARScenario.h"
#include "Platform/ARKit/QCARKorvoPlayer.h"

namespace arkit {

// Trackable status values.
enum TrackableStatus { kUnknown = 0, kUndefined = 1, kNotFound = 2, kDetected = 3, kTracked = 4 };

// Pixel formats of the camera picture.
enum PixelFormat { kFormatUnknown = 0, kFormatRGB888 = 1, kFormatRGBA8888 = 2, kFormatGrayscale = 3 };

// The printed target: a square of this side in its local x-z plane.
constexpr float kTargetSize = 1.0f;
// The camera's vertical field of view.
constexpr float kVerticalFieldOfViewDegrees = 60.0f;
constexpr int kMaxPictureSide = 4096;

struct VideoMode {
  int width;
  int height;
  float frameRate;
};

struct VideoBackgroundConfig {
  int enabled = 1;
  int synchronous = 1;
  int position[2] = {0, 0};
  int size[2] = {0, 0};
  int reflection = 0;
};

struct VirtualButton {
  bool enabled = true;
  int sensitivity = 0;
  float area[4] = {0, 0, 0, 0};
};

// One trackable's state after an update, as the scripts receive it.
struct TrackableState {
  int id = 0;
  int status = kUnknown;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
};

class SimulatedARKit : public QCARKorvoPlayer {
 public:
  SimulatedARKit() = default;

  // Configuration, before the player starts.
  void SetScenario(Scenario scenario) { m_Scenario = std::move(scenario); }
  // Lists the folder's ".png" files; false with error when it has none.
  bool SetCameraFolder(const std::string& folder, std::string& error);

  // The shell's wrapper.
  void QCARInit(const char* orientationName) override;
  void QCARPause(bool paused) override { m_Paused = paused; }
  void QCARLoadTracker() override { m_TrackerLoaded = true; }
  void QCARNotifyCreated(int width, int height) override;
  void destroy() override;
  SimulatedARKit* GetSimulatedKit() override { return this; }

  // Camera device; 1 success, 0 refused (as the native entries answer).
  int InitCamera();
  int DeinitCamera();
  int StartCamera();
  int StopCamera();
  int SetFlashTorchMode(bool on);
  int StartAutoFocus();
  int StopAutoFocus();
  int SetAutoFocusMode(int mode);
  int GetNumVideoModes() const { return static_cast<int>(VideoModes().size()); }
  // False for an index outside 0 ... count - 1.
  bool GetVideoMode(int index, VideoMode& mode) const;
  int SelectVideoMode(int index);
  // The modes as the camera held upright gives them.
  static const std::vector<VideoMode>& VideoModes();
  // The mode as the screen shows it: on a drawing surface wider than high
  // (the device held sideways) its width and height are swapped, so the
  // picture fills a landscape screen undistorted.
  VideoMode CurrentVideoMode() const { return Turned(VideoModes()[static_cast<size_t>(m_VideoMode)]); }
  bool IsLandscape() const { return m_Background.size[0] > m_Background.size[1]; }
  // Every camera-device call in order ("torch 1", "autofocus start", ...).
  const std::vector<std::string>& CameraCalls() const { return m_CameraCalls; }
  bool IsCameraStarted() const { return m_CameraStarted; }
  bool IsTorchOn() const { return m_Torch; }
  bool IsAutoFocusRunning() const { return m_AutoFocus; }
  int GetFocusMode() const { return m_FocusMode; }

  // Tracker.
  int GetInitErrorCode() const { return m_Scenario.initError; }
  int StartTracker();
  int StopTracker();
  bool IsTrackerStarted() const { return m_TrackerStarted; }
  int GetNumTrackables() const { return 1; }
  // 0 for the scenario's target, -1 for any other name.
  int GetTrackableId(const std::string& name) const { return name == m_Scenario.trackableName ? 0 : -1; }
  const std::string& GetTrackableName() const { return m_Scenario.trackableName; }

  // One frame: the tracker's state at this time (lost while the tracker or
  // the camera is stopped), and the picture of this frame.
  void Update(double seconds, int frame);
  const TrackableState& GetTrackable() const { return m_Trackable; }
  // The rows of the current picture, top row first, in the given format and
  // size (scaled from the picture); false for an unknown format or a size
  // out of 1 ... kMaxPictureSide.
  bool ReadPicture(int width, int height, int format, uint8_t* out, size_t outSize);
  static int BitsPerPixel(int format);
  // 0 for an unknown format or a bad size.
  static size_t BufferSize(int width, int height, int format);

  // Column-major OpenGL projection for the current video mode's aspect.
  void GetProjection(float nearPlane, float farPlane, float matrix[16]) const;

  // Frame formats the scripts asked for, and hints.
  void SetFrameFormat(int format, bool enabled);
  bool IsFrameFormatEnabled(int format) const { return m_Formats.count(format) != 0; }
  int SetHint(int hint, int value);

  // Video background.
  void SetVideoBackgroundConfig(const VideoBackgroundConfig& config) { m_Background = config; }
  const VideoBackgroundConfig& GetVideoBackgroundConfig() const { return m_Background; }

  // Virtual buttons of the trackable; unknown trackables or buttons answer 0.
  int GetNumVirtualButtons(const std::string& trackable) const;
  int GetVirtualButtonId(const std::string& trackable, const std::string& button) const;
  int CreateVirtualButton(const std::string& trackable, const std::string& button, const float area[4]);
  int DestroyVirtualButton(const std::string& trackable, const std::string& button);
  int SetVirtualButtonEnabled(const std::string& trackable, const std::string& button, bool enabled);
  int IsVirtualButtonEnabled(const std::string& trackable, const std::string& button) const;
  int SetVirtualButtonSensitivity(const std::string& trackable, const std::string& button, int sensitivity);
  int SetVirtualButtonArea(const std::string& trackable, const std::string& button, const float area[4]);

  void SetEngineVersion(int major, int minor, int change);
  const std::string& GetOrientationName() const { return m_OrientationName; }
  bool IsPaused() const { return m_Paused; }

  // The generated picture: the desk, and the target at the pose when given.
  static void DrawDesk(int width, int height, const Pose* target, uint8_t* rgb);

 private:
  VirtualButton* FindButton(const std::string& trackable, const std::string& button);
  const VirtualButton* FindButton(const std::string& trackable, const std::string& button) const;
  VideoMode Turned(VideoMode mode) const {
    if (IsLandscape()) std::swap(mode.width, mode.height);
    return mode;
  }
  // The current picture in RGB at the video mode's size.
  void RenderPicture();

  Scenario m_Scenario;
  std::vector<std::string> m_CameraFiles;
  std::vector<std::string> m_CameraCalls;
  bool m_CameraInitialised = false;
  bool m_CameraStarted = false;
  bool m_Torch = false;
  bool m_AutoFocus = false;
  int m_FocusMode = 0;
  int m_VideoMode = 0;
  bool m_TrackerStarted = false;
  bool m_TrackerLoaded = false;
  bool m_Paused = false;
  std::string m_OrientationName;
  TrackableState m_Trackable;
  const ScenarioStep* m_Step = nullptr;
  int m_Frame = -1;
  int m_PictureFrame = -2;
  int m_PictureWidth = 0;
  int m_PictureHeight = 0;
  std::vector<uint8_t> m_Picture;
  std::set<int> m_Formats;
  std::map<int, int> m_Hints;
  VideoBackgroundConfig m_Background;
  std::map<std::string, std::map<std::string, VirtualButton>> m_Buttons;
  int m_EngineVersion[3] = {0, 0, 0};
};

}  // namespace arkit
