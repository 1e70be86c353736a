/*
 * Each fake keeps a reference to one CallLog that the test owns, so the log must outlive them, and
 * entries from the engine, the surface and the AR kit interleave in the order the shell called
 * them. Query methods answer from public fields without logging, while action methods log their
 * name. Some actions also change state that later queries return: the surface's context, current
 * flag and sample count. RecordingKit installs itself as the AR kit when constructed and
 * uninstalls on destruction, so its scope bounds when the shell can reach it.
 */
#pragma once
// Recording stand-ins for the shell's seams: every call lands in one log,
// in order, so a test can follow the shell's sequences call by call. The
// answers are fields the test sets.
#include <string>
#include <vector>

#include "Classes/AppShellEngine.h"
#include "Classes/AppShellSurface.h"
#include "Platform/ARKit/QCARKorvoPlayer.h"

using CallLog = std::vector<std::string>;

// Only whole entries match, so a call logged with arguments must be asked for with them, for
// example "PlayerPause true".
int CountCalls(const CallLog& log, const std::string& call);

class RecordingEngine : public AppShellEngine {
 public:
  explicit RecordingEngine(CallLog& log) : m_Log(log) {}

  // GetScreenOrientation returns this; RequestScreenOrientation only records into
  // orientationsShown and leaves it unchanged.
  int requestedOrientation = 1;
  // 15 sets the bits 1, 2, 4 and 8, so IsOrientationEnabled answers true for each of them.
  int allowedMask = 15;
  bool useOSAutorotation = false;
  bool use32Bit = true;
  int targetResolution = 1;
  // IsGLESAPISupported is true for this single value only.
  int supportedAPI = 1;
  int antiAliasing = 0;
  std::vector<int> orientationsShown;
  std::vector<shell::Touch> touchesSeen;
  // Holds the size of allTouches from the latest ProcessTouches call.
  size_t lastAllTouchesCount = 0;

  void KorvoStartEngine(const std::string& bundlePath) override { Add("KorvoStartEngine " + bundlePath); }
  void UpdateMotionAndTouches() override { Add("UpdateMotionAndTouches"); }
  // Counted, not logged: every Repaint makes one.
  void UpdateMoviePlayback() override { ++moviePlaybackUpdates; }
  int moviePlaybackUpdates = 0;
  void PlayerStep() override { Add("PlayerStep"); }
  void PlayerPause(bool paused) override { Add(paused ? "PlayerPause true" : "PlayerPause false"); }
  void PlayerShutdown() override { Add("PlayerShutdown"); }
  void ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) override;
  void SetAcceleration(float x, float y, float z, double timestamp) override;
  void InitKeyboard() override { Add("InitKeyboard"); }
  void KeyboardWillRotate() override { Add("KeyboardWillRotate"); }
  void KeyboardDidRotate() override { Add("KeyboardDidRotate"); }
  int GetScreenOrientation() override { return requestedOrientation; }
  void RequestScreenOrientation(int orientation) override;
  bool IsOrientationEnabled(int bit) override { return (allowedMask & bit) != 0; }
  bool GetUseOSAutorotation() override { return useOSAutorotation; }
  bool GetUse32BitDisplayBuffer() override { return use32Bit; }
  int GetTargetResolution() override { return targetResolution; }
  bool IsGLESAPISupported(int api) override { return api == supportedAPI; }
  void FinishRendering() override { Add("FinishRendering"); }
  void QueryFramebufferExtensions() override { Add("QueryFramebufferExtensions"); }
  // The argument is ignored, and the same count is always returned.
  int GetAntiAliasingSamples(int) override { return antiAliasing; }

 private:
  void Add(const std::string& call) { m_Log.push_back(call); }
  CallLog& m_Log;
};

class RecordingSurface : public AppShellSurface {
 public:
  explicit RecordingSurface(CallLog& log) : m_Log(log) {}

  bool canCreate = true;
  bool canMakeCurrent = true;
  bool presentSucceeds = true;
  bool multisampleAvailable = false;
  // CreateContext sets hasContext and api, MakeContextCurrent sets current, and DropContext clears
  // both flags.
  bool hasContext = false;
  bool current = false;
  int api = 0;
  float width = 0, height = 0;
  // Stays -1 until InitSurfaceRecord or SetSurfaceSampleCount stores a count.
  int samples = -1;
  bool rgba8 = false;

  bool HasContext() override { return hasContext; }
  bool CreateContext(int api) override;
  int GetContextAPI() override { return api; }
  // The comma operator logs first and then clears both flags in one statement.
  void DropContext() override { Add("DropContext"), hasContext = false, current = false; }
  bool MakeContextCurrent() override;
  bool IsContextCurrent() override { return current; }
  // The fake's own address serves as the context handle, and RestoreContext counts only that
  // handle as current, so null leaves no context current.
  void* GetCurrentContext() override { return current ? this : nullptr; }
  void RestoreContext(void* context) override { Add("RestoreContext"), current = context == this; }
  // Always succeeds and is not logged.
  bool AllocateRenderbufferFromLayer(const shell::GLLayer&) override { return true; }
  // Logs first, then answers with presentSucceeds.
  bool PresentRenderbuffer() override { return Add("PresentRenderbuffer"), presentSucceeds; }
  void InitSurfaceRecord(bool rgba8, bool depth16, int samples) override;
  void SetSurfaceSize(float w, float h) override;
  float GetSurfaceWidth() override { return width; }
  float GetSurfaceHeight() override { return height; }
  void SetSurfaceSampleCount(int s) override { Add("SetSurfaceSampleCount " + std::to_string(s)), samples = s; }
  bool IsMultisampleAvailable() override { return multisampleAvailable; }
  void CreateSurfaceColorBuffer(const shell::GLLayer&) override { Add("CreateSurfaceColorBuffer"); }
  void CreateSurfaceDepthAndMSAABuffers() override { Add("CreateSurfaceDepthAndMSAABuffers"); }
  void DestroySurfaceBuffers() override { Add("DestroySurfaceBuffers"); }
  void ResolveAndDiscardSurface() override { Add("ResolveAndDiscardSurface"); }
  void UpdateSurfaceSampleCount() override { Add("UpdateSurfaceSampleCount"); }
  void BindColorRenderbuffer() override { Add("BindColorRenderbuffer"); }
  void CheckGLError(const char*, int) override { Add("CheckGLError"); }
  void Viewport(int w, int h) override { Add("Viewport " + std::to_string(w) + "x" + std::to_string(h)); }

 private:
  void Add(const std::string& call) { m_Log.push_back(call); }
  CallLog& m_Log;
};

// The AR kit's wrapper, recording; installed for its lifetime.
class RecordingKit : public QCARKorvoPlayer {
 public:
  explicit RecordingKit(CallLog& log) : m_Log(log) { InstallARKit(this); }
  ~RecordingKit() override { InstallARKit(nullptr); }
  // orientationName is appended to a string, so it must not be null.
  void QCARInit(const char* orientationName) override { m_Log.push_back(std::string("QCARInit ") + orientationName); }
  void QCARPause(bool paused) override { m_Log.push_back(paused ? "QCARPause true" : "QCARPause false"); }
  void QCARLoadTracker() override { m_Log.push_back("QCARLoadTracker"); }
  void QCARNotifyCreated(int w, int h) override {
    m_Log.push_back("QCARNotifyCreated " + std::to_string(w) + "x" + std::to_string(h));
  }
  void destroy() override { m_Log.push_back("QCARDestroy"); }

 private:
  CallLog& m_Log;
};
