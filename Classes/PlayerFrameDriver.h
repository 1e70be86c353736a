#pragma once
// What the Linux player adds around each Repaint: before it, the input
// script's events of that frame; after it, the screenshot of every N-th
// frame, one step of the simulated clock, and termination once the asked
// number of frames has run. Main thread.
#include <functional>
#include <string>

#include "Classes/AppController.h"
#include "Platform/Shell/FrameClock.h"
#include "Platform/Shell/InputScript.h"

class PlayerFrameDriver : public AppController::FrameObserver {
 public:
  struct Settings {
    int frames = 0;           // 0: no limit
    int screenshotEvery = 0;  // 0: none
    std::string outFolder;
  };
  // Writes the frame just rendered to path; false when it could not.
  using FrameCapture = std::function<bool(const std::string& path)>;

  // script and clock may be null (none, the real clock).
  PlayerFrameDriver(shell::Application& application, Settings settings, shell::InputScriptPlayer* script,
                    shell::SimulatedClock* clock, FrameCapture capture);

  // Runs before each frame's repaint, after the input script's events.
  void SetFrameHook(std::function<void(int frame)> hook) { m_FrameHook = std::move(hook); }

  void WillRepaint(int frame) override;
  void DidRepaint(int frame) override;

  // "frame-000123.png" in the out folder.
  std::string ScreenshotPath(int frame) const;

 private:
  shell::Application& m_Application;
  const Settings m_Settings;
  shell::InputScriptPlayer* m_Script;
  shell::SimulatedClock* m_Clock;
  FrameCapture m_Capture;
  std::function<void(int frame)> m_FrameHook;
};
