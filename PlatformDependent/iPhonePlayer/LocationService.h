#pragma once
// The process's location record and the location manager's delegate that
// fills it. Nothing in the player starts a location manager; native code
// that does gives it this delegate and the record's accuracy and distance
// filter (ConfigureLocationManager), then starts updates. Main thread.
#include "Platform/Shell/LocationManager.h"

struct LocationRecord {
  enum Status { kStopped = 0, kRunning = 2, kFailed = 3 };
  int status = kStopped;
  double desiredAccuracy = shell::kLocationAccuracyKilometer;
  float distanceFilter = 500.0f;
  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  double horizontalAccuracy = 0.0;
  double verticalAccuracy = 0.0;
  // Seconds since 1970.
  double timestamp = 0.0;
};

// A location makes the record running with its values; a failure makes it
// failed and keeps the last values.
class LocationServiceDelegate : public shell::LocationManagerDelegate {
 public:
  void DidUpdateToLocation(shell::LocationManager& manager, const shell::Location& newLocation,
                           const shell::Location* oldLocation) override;
  void DidFailWithError(shell::LocationManager& manager, const shell::LocationError& error) override;
};

const LocationRecord& GetLocationRecord();
// The one delegate of the process (never destroyed).
LocationServiceDelegate& GetLocationServiceDelegate();
// The delegate, the record's accuracy and distance filter on a manager.
void ConfigureLocationManager(shell::LocationManager& manager);
// Back to the initial record (tests).
void ResetLocationRecord();
