/*
 * Builds the Linux shell's folders from the XDG variables and the product name, and answers clock,
 * language, machine, device and network queries from the environment, the kernel and sysfs. The
 * constructor works out both folders before it makes the preferences object, whose file lies in
 * the data folder; SetProductName redoes the same steps when the product changes. GetAbsoluteTime
 * and Sleep share one atomic clock pointer: while it holds a simulated clock, time is that clock's
 * ticks and sleeps return at once.
 */
#include "Platform/Shell/LinuxShell.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace shell {

namespace {

// Keeps the name a single path component inside the korvo folder, so "a/b" or ".." both give
// "Player".
std::string SafeProductName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return "Player";
  return name;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the password database entry of the current user.
  if (home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid())) return entry->pw_dir;
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string BaseFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A relative value is ignored, so XDG_DATA_HOME="data" still gives $HOME/.local/share.
  if (value && value[0] == '/') return value;
  return HomeFolder() + "/" + fallback;
}

std::string LanguageOfLocale(const std::string& locale) {
  if (locale.empty()) return std::string();
  // Both "C" and any "C.<codeset>" such as "C.UTF-8" count as English.
  if (locale == "C" || locale == "POSIX" || locale.compare(0, 2, "C.") == 0) return "en";
  // Cuts at the first territory, codeset or modifier mark: "de@euro" gives "de"; with none, end is
  // npos and substr keeps the whole string.
  const size_t end = locale.find_first_of("_.@");
  return locale.substr(0, end);
}

}  // namespace

// Members start in declaration order, so m_DataFolder is set before MakeDefaults reads it.
LinuxShell::LinuxShell(std::string productName, std::string bundlePath)
    : m_BundlePath(std::move(bundlePath)),
      m_DataFolder(DataFolderFor(productName)),
      m_CachesFolder(CachesFolderFor(productName)),
      m_Defaults(MakeDefaults()) {}

std::unique_ptr<PropertyListUserDefaults> LinuxShell::MakeDefaults() {
  // The preferences report their messages through this shell's Report.
  return std::make_unique<PropertyListUserDefaults>(m_DataFolder + "/Preferences.plist",
                                                    [this](const std::string& text) { Report(text); });
}

void LinuxShell::SetProductName(const std::string& productName) {
  const std::string folder = DataFolderFor(productName);
  // Compares resolved folders, so switching between two names that both become "Player" keeps the
  // current preferences.
  if (folder == m_DataFolder) return;
  // Writes pending values to the old file before that preferences object is replaced.
  m_Defaults->Synchronize();
  m_DataFolder = folder;
  m_CachesFolder = CachesFolderFor(productName);
  m_Defaults = MakeDefaults();
}

std::string LinuxShell::DataFolderFor(const std::string& productName) {
  return BaseFolder("XDG_DATA_HOME", ".local/share") + "/korvo/" + SafeProductName(productName);
}

std::string LinuxShell::CachesFolderFor(const std::string& productName) {
  return BaseFolder("XDG_CACHE_HOME", ".cache") + "/korvo/" + SafeProductName(productName);
}

uint64_t LinuxShell::GetAbsoluteTime() {
  // The acquire load pairs with FollowClock's release store.
  if (const SimulatedClock* clock = m_Clock.load(std::memory_order_acquire)) return clock->Ticks();
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds become nanoseconds: 2 s and 500 ns give 2000000500.
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void LinuxShell::Sleep(double seconds) {
  if (m_Clock.load(std::memory_order_acquire)) return;
  Shell::Sleep(seconds);
}

std::vector<std::string> LinuxShell::GetPreferredLanguages() {
  std::vector<std::string> languages;
  // Keeps first-seen order and drops empty or repeated languages.
  auto add = [&languages](const std::string& language) {
    if (language.empty()) return;
    for (const auto& known : languages)
      if (known == language) return;
    languages.push_back(language);
  };
  const char* list = std::getenv("LANGUAGE");
  if (list && *list) {
    std::string entries(list);
    size_t start = 0;
    for (;;) {
      const size_t colon = entries.find(':', start);
      // For the last entry colon is npos, so the length runs to the end: "fr::de_DE" gives "fr",
      // an empty entry that is skipped, and "de".
      add(LanguageOfLocale(entries.substr(start, colon - start)));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  // Only the first variable that is set and non-empty counts.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      add(LanguageOfLocale(value));
      break;
    }
  }
  return languages;
}

std::string LinuxShell::GetMachineName() {
  // A name set through SetMachineName overrides the kernel's.
  if (!m_MachineName.empty()) return m_MachineName;
  utsname name{};
  if (::uname(&name) != 0) return std::string();
  return name.machine;
}

std::string LinuxShell::GetDeviceModel() {
  std::ifstream in("/sys/class/dmi/id/product_name");
  std::string model;
  if (in) std::getline(in, model);
  while (!model.empty() && (model.back() == ' ' || model.back() == '\r')) model.pop_back();
  // A missing file or a blank line gives "Linux"; getline has already removed the newline.
  return model.empty() ? std::string("Linux") : model;
}

bool LinuxShell::GetReachabilityFlags(uint32_t& flags) {
  ifaddrs* interfaces = nullptr;
  // On failure flags keep whatever the caller passed in.
  if (::getifaddrs(&interfaces) != 0) return false;
  flags = 0;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    // Only entries that carry an IPv4 address are looked at.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK)) {
      // The first interface that is up, running and not loopback is enough.
      flags = kReachable;
      break;
    }
  }
  ::freeifaddrs(interfaces);
  return true;
}

}  // namespace shell
