/*
 * Keeps one process-wide location record that the delegate overwrites. Each update copies the new
 * fix's position, accuracies and timestamp and marks the record running. Each error marks it
 * failed and keeps the last values. ConfigureLocationManager hands a manager the delegate and the
 * record's current accuracy and distance filter.
 */
#include "PlatformDependent/iPhonePlayer/LocationService.h"

namespace {
LocationRecord gRecord;
}

void LocationServiceDelegate::DidUpdateToLocation(shell::LocationManager& manager, const shell::Location& newLocation,
                                                  const shell::Location* oldLocation) {
  (void)manager;
  (void)oldLocation;
  gRecord.status = LocationRecord::kRunning;
  gRecord.latitude = newLocation.latitude;
  gRecord.longitude = newLocation.longitude;
  gRecord.altitude = newLocation.altitude;
  gRecord.horizontalAccuracy = newLocation.horizontalAccuracy;
  gRecord.verticalAccuracy = newLocation.verticalAccuracy;
  gRecord.timestamp = newLocation.timestamp;
}

void LocationServiceDelegate::DidFailWithError(shell::LocationManager& manager, const shell::LocationError& error) {
  (void)manager;
  (void)error;
  gRecord.status = LocationRecord::kFailed;
}

const LocationRecord& GetLocationRecord() { return gRecord; }

LocationServiceDelegate& GetLocationServiceDelegate() {
  // Allocated once and never deleted, so the address given to SetDelegate stays valid until the
  // process ends.
  static LocationServiceDelegate* const delegate = new LocationServiceDelegate;
  return *delegate;
}

void ConfigureLocationManager(shell::LocationManager& manager) {
  manager.SetDelegate(&GetLocationServiceDelegate());
  manager.SetDesiredAccuracy(gRecord.desiredAccuracy);
  manager.SetDistanceFilter(gRecord.distanceFilter);
}

// Assigning a default record also restores the kilometer accuracy and the 500 distance filter, so
// a later ConfigureLocationManager applies those again.
void ResetLocationRecord() { gRecord = LocationRecord(); }
