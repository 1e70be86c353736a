#pragma once
// The platform's touch objects as the shell's view hands them to the engine.
// A touch keeps its identity (its address) from began to ended or cancelled;
// the engine compares touches by identity only and never owns them. The view
// owns every touch it reports and keeps it alive until the event after its
// end has been delivered.
#include <vector>

namespace shell {

// The platform's touch phases, in the platform's numbering.
enum class TouchPhase : int {
  kBegan = 0,
  kMoved = 1,
  kStationary = 2,
  kEnded = 3,
  kCancelled = 4,
};

struct Touch {
  TouchPhase phase = TouchPhase::kBegan;
  // Location in the view in points, origin at the view's top left.
  float x = 0.0f;
  float y = 0.0f;
  // The location at the touch's previous event (its own location at began).
  float previousX = 0.0f;
  float previousY = 0.0f;
  int tapCount = 1;
  // Seconds on the platform clock (GetTimeSinceStartup's clock).
  double timestamp = 0.0;
};

// A set of touches in the order the platform enumerates it.
using TouchSet = std::vector<const Touch*>;

// One touch event: the touches that changed in it go beside it; allTouches
// holds every touch the platform still knows, changed or not.
struct TouchEvent {
  TouchSet allTouches;
  double timestamp = 0.0;
};

}  // namespace shell
