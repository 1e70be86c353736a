// The location record filled by its delegate through the shell's location
// manager.
#include <gtest/gtest.h>

#include "Platform/Shell/LocationManager.h"
#include "PlatformDependent/iPhonePlayer/LocationService.h"

namespace {

// Altitude and the two accuracies are fixed, so the checks confirm that every field is copied;
// only position and time vary per call.
shell::Location At(double latitude, double longitude, double timestamp) {
  shell::Location location;
  location.latitude = latitude;
  location.longitude = longitude;
  location.altitude = 12.5;
  location.horizontalAccuracy = 65;
  location.verticalAccuracy = 10;
  location.timestamp = timestamp;
  return location;
}

TEST(LocationServiceTests, LocationsRunTheRecordAndAFailureKeepsTheLastValues) {
  // Reset at the start and again at the end, so no other test reads what this one left.
  ResetLocationRecord();
  EXPECT_EQ(GetLocationRecord().status, LocationRecord::kStopped);
  EXPECT_EQ(GetLocationRecord().desiredAccuracy, shell::kLocationAccuracyKilometer);
  EXPECT_EQ(GetLocationRecord().distanceFilter, 500.0f);

  // Nothing reaches the record until a manager with its delegate updates.
  shell::FeedLocation(At(1, 2, 3));
  EXPECT_EQ(GetLocationRecord().status, LocationRecord::kStopped);
  shell::LocationManager manager;
  // Configuring copies the record's settings onto the manager: kilometre accuracy as 1000 and the
  // 500 distance filter. It does not start updates, so the next feed still leaves the record
  // stopped.
  ConfigureLocationManager(manager);
  EXPECT_EQ(manager.GetDesiredAccuracy(), 1000.0);
  EXPECT_EQ(manager.GetDistanceFilter(), 500.0);
  shell::FeedLocation(At(1, 2, 3));
  EXPECT_EQ(GetLocationRecord().status, LocationRecord::kStopped);

  manager.StartUpdatingLocation();
  shell::FeedLocation(At(38.7223, -9.1393, 1700000000.5));
  const LocationRecord& record = GetLocationRecord();
  EXPECT_EQ(record.status, LocationRecord::kRunning);
  EXPECT_EQ(record.latitude, 38.7223);
  EXPECT_EQ(record.longitude, -9.1393);
  EXPECT_EQ(record.altitude, 12.5);
  EXPECT_EQ(record.horizontalAccuracy, 65.0);
  EXPECT_EQ(record.verticalAccuracy, 10.0);
  EXPECT_EQ(record.timestamp, 1700000000.5);

  // A failure changes only the status; the last position and timestamp stay readable.
  shell::FeedLocationFailure({1, "denied"});
  EXPECT_EQ(record.status, LocationRecord::kFailed);
  EXPECT_EQ(record.latitude, 38.7223);
  EXPECT_EQ(record.timestamp, 1700000000.5);
  // A later location makes it run again.
  shell::FeedLocation(At(40, -8, 1700000001));
  EXPECT_EQ(record.status, LocationRecord::kRunning);
  EXPECT_EQ(record.latitude, 40.0);

  // After stopping, feeds no longer reach the record; the latitude stays at 40.
  manager.StopUpdatingLocation();
  shell::FeedLocation(At(0, 0, 0));
  EXPECT_EQ(record.latitude, 40.0);
  ResetLocationRecord();
}

}  // namespace
