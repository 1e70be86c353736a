/*
 * Holds the single process-wide device record and compares version strings. A turn always stores
 * the new orientation, but posts to the default notification center only when the value changed
 * and notifications are being generated.
 */
#include "Platform/Shell/Device.h"

#include <cstdlib>

#include "Platform/Shell/NotificationCenter.h"

namespace shell {

Device& Device::Current() {
  static Device device;
  return device;
}

void Device::SetOrientation(DeviceOrientation orientation) {
  // Values outside 1..4 are ignored, including 0 (unknown), so the stored orientation is never
  // unknown.
  if (orientation < 1 || orientation > 4) return;
  const bool changed = orientation != m_Orientation;
  m_Orientation = orientation;
  if (changed && IsGeneratingDeviceOrientationNotifications())
    NotificationCenter::Default().Post(kDeviceOrientationDidChangeNotification);
}

int CompareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  // Each round reads a digit run from both strings, where an empty run counts as 0, compares the
  // two values, then skips one separator. For "4.3" against "4.3.0" the rounds give 4=4, 3=3, then
  // 0=0, so the result is 0.
  while (i < a.size() || j < b.size()) {
    // Runs of digits compare by value; anything else separates them.
    unsigned long x = 0, y = 0;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') x = x * 10 + static_cast<unsigned long>(a[i++] - '0');
    while (j < b.size() && b[j] >= '0' && b[j] <= '9') y = y * 10 + static_cast<unsigned long>(b[j++] - '0');
    if (x != y) return x < y ? -1 : 1;
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
  return 0;
}

}  // namespace shell
