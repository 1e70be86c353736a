/*
 * Keeps a process-wide list of observers tagged with a name and a token, and calls each one whose
 * name matches a post. Tokens remove observers, and a post works on a snapshot of the list.
 */
#include "Platform/Shell/NotificationCenter.h"

#include <algorithm>

namespace shell {

const char* const kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

NotificationCenter& NotificationCenter::Default() {
  static NotificationCenter center;
  return center;
}

int NotificationCenter::AddObserver(const std::string& name, Observer observer) {
  // Tokens start at 1 and only increase, so each AddObserver gets a distinct token.
  const int token = m_NextToken++;
  m_Entries.push_back(Entry{token, name, std::move(observer)});
  return token;
}

void NotificationCenter::RemoveObserver(int token) {
  // An unknown token changes nothing.
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [token](const Entry& e) { return e.token == token; }),
                  m_Entries.end());
}

void NotificationCenter::Post(const std::string& name) {
  // The snapshot lets observers add or remove entries during the post; one removed mid-post still
  // runs this time.
  const std::vector<Entry> observers = m_Entries;
  for (const Entry& entry : observers)
    if (entry.name == name) entry.observer();
}

}  // namespace shell
