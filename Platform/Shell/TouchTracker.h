#pragma once
// The touch objects the view reports, kept by finger: a finger's touch is
// one object from began to its end, remembers its previous location, has a
// tap count of 1 and the timestamp of its last change. An ended or
// cancelled touch stays alive until the next event has been delivered, as
// the view promises the engine (Touch.h). Main thread.
#include <map>
#include <memory>
#include <vector>

#include "Platform/Shell/Touch.h"

namespace shell {

class TouchTracker {
 public:
  // The finger's touch after the change, or null when the change does not
  // fit its state (began for a finger that is down, anything else for one
  // that is not). event gets every touch still known, this one included.
  const Touch* Update(int finger, TouchPhase phase, float x, float y, double timestamp, TouchEvent& event);
  bool IsDown(int finger) const { return m_Down.count(finger) != 0; }
  size_t GetDownCount() const { return m_Down.size(); }

 private:
  std::map<int, std::unique_ptr<Touch>> m_Down;
  std::vector<std::unique_ptr<Touch>> m_Ended;
};

}  // namespace shell
