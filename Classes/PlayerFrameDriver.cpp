/*
 * Supplies the per-frame steps around each repaint. Frame numbers start at 0, so both the
 * screenshot interval and the frame limit compare against frame + 1.
 */
#include "Classes/PlayerFrameDriver.h"

#include <cstdio>

PlayerFrameDriver::PlayerFrameDriver(shell::Application& application, Settings settings,
                                     shell::InputScriptPlayer* script, shell::SimulatedClock* clock,
                                     FrameCapture capture)
    : m_Application(application),
      m_Settings(std::move(settings)),
      m_Script(script),
      m_Clock(clock),
      m_Capture(std::move(capture)) {}

std::string PlayerFrameDriver::ScreenshotPath(int frame) const {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return m_Settings.outFolder + "/" + name;
}

void PlayerFrameDriver::WillRepaint(int frame) {
  if (m_Script) m_Script->DeliverFrame(frame);
  if (m_FrameHook) m_FrameHook(frame);
}

void PlayerFrameDriver::DidRepaint(int frame) {
  // The N-th, 2N-th ... frame, counted from 1.
  if (m_Settings.screenshotEvery > 0 && (frame + 1) % m_Settings.screenshotEvery == 0 && m_Capture) {
    // E.g. with every 30, frames 29, 59 and so on are written, each named by its 0-based number.
    const std::string path = ScreenshotPath(frame);
    if (!m_Capture(path)) std::fprintf(stderr, "Could not write the screenshot %s\n", path.c_str());
  }
  if (m_Clock) m_Clock->AdvanceFrame();
  // E.g. with frames 100, the application terminates after frame 99, once the clock has already
  // stepped for that frame.
  if (m_Settings.frames > 0 && frame + 1 >= m_Settings.frames) m_Application.Terminate();
}
