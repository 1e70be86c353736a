#pragma once
// The shell beneath the engine's platform layer. The player installs its
// shell once at start-up (tests install a deterministic one); until then a
// process-wide default stands in: a Linux shell for the product "Player"
// with no bundle. Installing a shell also routes its problems into the
// engine's log, hands the application folders and the integer preference
// reader to the engine, and starts the platform layer's caches (language,
// device, bundle path, clock origin) afresh. The slot is an InstalledHost
// whose neutral implementation is that default shell. Main thread.
#include <string>

namespace shell {
class Shell;
}

// The installed shell (never null); shell must outlive its installation.
// Null goes back to the default.
void InstallPlatformShell(shell::Shell* installed);
shell::Shell& GetPlatformShell();
// Names the installed shell's application folders (preferences, Documents,
// caches) after the product; before anything reads the preferences.
void SetPlatformProductName(const std::string& productName);
