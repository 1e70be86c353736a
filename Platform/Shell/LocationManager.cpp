/*
 * Keeps a process-wide list of live location managers, which each constructor joins and each
 * destructor leaves, and hands every fed location or failure to them. A manager passes a feed to
 * its delegate only while it is updating. It remembers the last location so the delegate gets it
 * as the old one, and stopping forgets it.
 */
#include "Platform/Shell/LocationManager.h"

#include <algorithm>
#include <vector>

namespace shell {

namespace {
// Every live manager, so that a feed reaches the updating ones.
std::vector<LocationManager*>& Managers() {
  // A function-local static exists before the first manager registers.
  static std::vector<LocationManager*> managers;
  return managers;
}
}  // namespace

LocationManager::LocationManager() { Managers().push_back(this); }

LocationManager::~LocationManager() {
  std::vector<LocationManager*>& managers = Managers();
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void LocationManager::StartUpdatingLocation() { m_Updating = true; }

void LocationManager::StopUpdatingLocation() {
  m_Updating = false;
  m_HasLast = false;
}

void LocationManager::Deliver(const Location& location) {
  if (!m_Updating) return;
  // Copied before the overwrite because the delegate gets a pointer to the earlier location, which
  // is valid only during the call.
  const Location previous = m_Last;
  const bool hadLast = m_HasLast;
  m_Last = location;
  m_HasLast = true;
  if (m_Delegate) m_Delegate->DidUpdateToLocation(*this, location, hadLast ? &previous : nullptr);
}

void LocationManager::DeliverFailure(const LocationError& error) {
  if (m_Updating && m_Delegate) m_Delegate->DidFailWithError(*this, error);
}

// A delegate may create or destroy managers: walk a copy, and skip any that
// went away meanwhile.
void FeedLocation(const Location& location) {
  // Walks a copy because a delegate may change the live list.
  const std::vector<LocationManager*> managers = Managers();
  for (LocationManager* manager : managers)
    if (std::find(Managers().begin(), Managers().end(), manager) != Managers().end()) manager->Deliver(location);
}

void FeedLocationFailure(const LocationError& error) {
  const std::vector<LocationManager*> managers = Managers();
  for (LocationManager* manager : managers)
    if (std::find(Managers().begin(), Managers().end(), manager) != Managers().end())
      manager->DeliverFailure(error);
}

}  // namespace shell
