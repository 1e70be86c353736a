#pragma once
// The default notification center: observers registered under a
// notification name are called, in the order they registered, when that
// name is posted. Main thread.
#include <functional>
#include <string>
#include <vector>

namespace shell {

// Posted by the device when it turns while it generates orientation
// notifications, and by anyone who wants the interface to re-check it.
extern const char* const kDeviceOrientationDidChangeNotification;

class NotificationCenter {
 public:
  using Observer = std::function<void()>;

  static NotificationCenter& Default();

  // Answers a token for RemoveObserver.
  int AddObserver(const std::string& name, Observer observer);
  void RemoveObserver(int token);
  // An observer added or removed during a post takes effect from the next one.
  void Post(const std::string& name);

 private:
  struct Entry {
    int token;
    std::string name;
    Observer observer;
  };
  std::vector<Entry> m_Entries;
  int m_NextToken = 1;
};

}  // namespace shell
