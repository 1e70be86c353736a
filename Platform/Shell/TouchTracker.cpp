/*
 * Keeps one Touch per finger in m_Down and, after its end or cancel, in m_Ended until the next
 * accepted update, rebuilding each event's list from m_Down.
 */
#include "Platform/Shell/TouchTracker.h"

namespace shell {

const Touch* TouchTracker::Update(int finger, TouchPhase phase, float x, float y, double timestamp,
                                  TouchEvent& event) {
  const auto found = m_Down.find(finger);
  const bool down = found != m_Down.end();
  // Began for a finger already down, or any other phase for a finger not down, is refused and
  // changes nothing.
  if ((phase == TouchPhase::kBegan) == down) return nullptr;
  // The touches that ended in an earlier event were delivered: now they go.
  m_Ended.clear();
  Touch* touch = nullptr;
  if (phase == TouchPhase::kBegan) {
    auto made = std::make_unique<Touch>();
    made->previousX = x;
    made->previousY = y;
    touch = made.get();
    m_Down[finger] = std::move(made);
  } else {
    touch = found->second.get();
    touch->previousX = touch->x;
    touch->previousY = touch->y;
  }
  touch->phase = phase;
  touch->x = x;
  touch->y = y;
  touch->tapCount = 1;
  touch->timestamp = timestamp;

  event.allTouches.clear();
  event.timestamp = timestamp;
  // Filled before an ending touch leaves m_Down, so the list includes that touch too.
  for (const auto& entry : m_Down) event.allTouches.push_back(entry.second.get());
  if (phase == TouchPhase::kEnded || phase == TouchPhase::kCancelled) {
    m_Ended.push_back(std::move(found->second));
    m_Down.erase(found);
  }
  return touch;
}

}  // namespace shell
