#pragma once
// The current device: its system version and its physical orientation. The
// device turns only when told to (the input script's orientation events);
// while it generates orientation notifications, a turn posts
// kDeviceOrientationDidChangeNotification to the default center. Main thread.
#include <string>

namespace shell {

// 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape left,
// 4 landscape right: the same numbers as the interface orientations.
using DeviceOrientation = int;

class Device {
 public:
  static Device& Current();

  // "4.3", as the phone reports it.
  const std::string& GetSystemVersion() const { return m_SystemVersion; }
  void SetSystemVersion(std::string version) { m_SystemVersion = std::move(version); }

  bool IsGeneratingDeviceOrientationNotifications() const { return m_Generating > 0; }
  // Nested: notifications stop after as many ends as begins.
  void BeginGeneratingDeviceOrientationNotifications() { ++m_Generating; }
  void EndGeneratingDeviceOrientationNotifications() {
    if (m_Generating > 0) --m_Generating;
  }

  // The physical orientation; 0 (unknown) until the device first turns.
  DeviceOrientation GetOrientation() const { return m_Generating > 0 ? m_Orientation : 0; }
  // The device turns to orientation (1..4): stored, and posted when it
  // differs while notifications are generated.
  void SetOrientation(DeviceOrientation orientation);
  // The orientation the device holds, whether or not it reports it.
  DeviceOrientation GetPhysicalOrientation() const { return m_Orientation; }

 private:
  std::string m_SystemVersion = "4.3";
  int m_Generating = 0;
  DeviceOrientation m_Orientation = 1;
};

// Compares two dotted version numbers numerically ("10.0" > "3.1"):
// negative, 0 or positive.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace shell
