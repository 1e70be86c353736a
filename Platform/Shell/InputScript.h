#pragma once
// The input script: a timed text file of touches, tilts, sensor readings and
// application events that the player plays into the shell (README.md gives
// the format). Parsing checks the whole file before anything is played;
// playing hands the events of one frame to their targets before that frame's
// Repaint starts. Main thread.
#include <functional>
#include <string>
#include <vector>

#include "Platform/Shell/Accelerometer.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/TouchTracker.h"

namespace shell {

enum class InputEventKind {
  kTouch,
  kAccel,
  kGyro,
  kLocation,
  kText,
  kPause,
  kResume,
  kBackground,
  kForeground,
  kOrientation,
  kMemoryWarning,
  kQuit,
};

struct InputEvent {
  int frame = 0;
  int line = 0;
  InputEventKind kind = InputEventKind::kQuit;
  // touch: finger and phase; orientation: 1..4 in finger.
  int finger = 0;
  TouchPhase phase = TouchPhase::kBegan;
  // touch x y; accel x y z (g); gyro rx ry rz (rad/s);
  // location latitude longitude altitude horizontal and vertical accuracy.
  double values[5] = {0, 0, 0, 0, 0};
  // text: the rest of the line after one space.
  std::string text;
};

class InputScript {
 public:
  // Parses text; fileName names the file in messages. On failure answers
  // false and error is "Input script FILE:LINE: <what is wrong>"; events
  // are then empty.
  bool Parse(const std::string& text, const std::string& fileName, std::string& error);
  // Reads and parses the file at path (its messages name path).
  bool Load(const std::string& path, std::string& error);

  const std::vector<InputEvent>& GetEvents() const { return m_Events; }

 private:
  std::vector<InputEvent> m_Events;
};

// Where the played events go. Unset targets drop their events.
struct InputTargets {
  // The platform clock in seconds (touch and sample timestamps).
  std::function<double()> now;
  // A touch event: the changed touches (one per script line) and the event.
  std::function<void(TouchPhase, const TouchSet&, const TouchEvent&)> touches;
  std::function<void(const AccelerometerSample&)> accelerate;
  // gyro, location and text, for the sensor and keyboard stand-ins.
  std::function<void(const InputEvent&)> sensors;
  // pause, resume, background, foreground, memorywarning, quit, orientation.
  std::function<void(const InputEvent&)> application;
};

class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(const InputScript& script) : m_Events(script.GetEvents()) {}
  void SetTargets(InputTargets targets) { m_Targets = std::move(targets); }

  // Delivers every event of frames up to frame that has not been delivered
  // yet, in file order. Answers how many were delivered.
  int DeliverFrame(int frame);
  bool IsFinished() const { return m_Next >= m_Events.size(); }

 private:
  std::vector<InputEvent> m_Events;
  size_t m_Next = 0;
  InputTargets m_Targets;
  TouchTracker m_Touches;
};

// The application target the player uses: pause and resume resign and
// regain active state, background and foreground enter and leave the
// background, memorywarning warns, quit terminates, orientation turns the
// current device.
void DeliverApplicationEvent(Application& application, const InputEvent& event);

}  // namespace shell
