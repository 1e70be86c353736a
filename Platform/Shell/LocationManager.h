#pragma once
// The location framework's stand-in: a location manager with its delegate,
// accuracy and distance filter; while it is updating, every location or
// failure fed to the process (by the input script or a test) reaches its
// delegate. Main thread only.
#include <string>

namespace shell {

// The framework's accuracy constants, in metres.
constexpr double kLocationAccuracyBest = -1.0;
constexpr double kLocationAccuracyNearestTenMeters = 10.0;
constexpr double kLocationAccuracyHundredMeters = 100.0;
constexpr double kLocationAccuracyKilometer = 1000.0;
constexpr double kLocationAccuracyThreeKilometers = 3000.0;

struct Location {
  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  double horizontalAccuracy = 0.0;
  double verticalAccuracy = 0.0;
  // Seconds since 1970.
  double timestamp = 0.0;
};

struct LocationError {
  int code = 0;
  std::string description;
};

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // oldLocation is null for the first location since updates started.
  virtual void DidUpdateToLocation(LocationManager& manager, const Location& newLocation,
                                   const Location* oldLocation) = 0;
  virtual void DidFailWithError(LocationManager& manager, const LocationError& error) = 0;
};

class LocationManager {
 public:
  LocationManager();
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  // Not owned; null for none.
  void SetDelegate(LocationManagerDelegate* delegate) { m_Delegate = delegate; }
  LocationManagerDelegate* GetDelegate() const { return m_Delegate; }
  void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
  double GetDesiredAccuracy() const { return m_DesiredAccuracy; }
  void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }
  double GetDistanceFilter() const { return m_DistanceFilter; }

  void StartUpdatingLocation();
  void StopUpdatingLocation();
  bool IsUpdating() const { return m_Updating; }

  // What a feed hands to this manager while it updates: the delegate gets
  // the location with the previous one. The distance filter is kept, not
  // applied (the script's locations are delivered as written).
  void Deliver(const Location& location);
  void DeliverFailure(const LocationError& error);

 private:
  LocationManagerDelegate* m_Delegate = nullptr;
  double m_DesiredAccuracy = kLocationAccuracyBest;
  double m_DistanceFilter = -1.0;  // none
  bool m_Updating = false;
  bool m_HasLast = false;
  Location m_Last;
};

// A location (or a failure) of the device, for every updating manager.
void FeedLocation(const Location& location);
void FeedLocationFailure(const LocationError& error);

}  // namespace shell
