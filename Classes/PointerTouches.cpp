/*
 * Turns the display's pointer events into touch 0 through a TouchTracker that every copy of the
 * callback shares. Phase 0 becomes began, 1 becomes moved and any other value ended.
 */
#include "Classes/PointerTouches.h"

#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/TouchTracker.h"

void ConnectPointerToTouches(AppController& controller, std::function<double()> now) {
  auto touches = std::make_shared<shell::TouchTracker>();
  shell::SetPointerCallback([&controller, now = std::move(now), touches](int phase, float x, float y, int) {
    const shell::TouchPhase touchPhase =
        phase == 0 ? shell::TouchPhase::kBegan : phase == 1 ? shell::TouchPhase::kMoved : shell::TouchPhase::kEnded;
    shell::TouchEvent event;
    // A second button while one is held is no second finger: the mouse is one.
    const shell::Touch* touch = touches->Update(0, touchPhase, x, y, now ? now() : 0.0, event);
    shell::Window* window = controller.GetWindow();
    // The event is dropped when the tracker yields no touch or the controller has no window.
    if (touch && window) window->DeliverTouches(touchPhase, shell::TouchSet{touch}, event);
  });
}
