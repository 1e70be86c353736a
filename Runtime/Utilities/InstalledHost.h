#pragma once
// The slot of a seam that a higher layer installs into a lower one: the
// installed implementation (not owned), or a neutral one made on first use.
// The neutral implementation is never destroyed, so objects destroyed by
// other static destructors can still reach it. Installed at start-up on the
// main thread, before other threads ask. NeutralHost is Host itself when Host
// answers neutrally, else a default-constructible implementation of it (an
// abstract kit interface's null implementation). Header-only and
// include-free, so the platform kits beside the core use it too and pull no
// object of the core into their executables.
template <class Host, class NeutralHost = Host>
class InstalledHost {
 public:
  // Never null.
  Host& Get() const { return m_Installed ? *m_Installed : Neutral(); }
  // Null restores the neutral implementation.
  void Set(Host* host) { m_Installed = host; }

 private:
  static Host& Neutral() {
    static Host* const neutral = new NeutralHost;
    return *neutral;
  }

  Host* m_Installed = nullptr;
};
