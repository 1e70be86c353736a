#pragma once
// The application host's tests: the base and input classes registered once
// per process (in the engine start-up's order), a deterministic shell installed
// beneath the platform layer with the player's clock and screen-size listener
// over it, and the time and delayed-call managers in their slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Shell/DeterministicShell.h"

class DelayedCallManager;
class InputManager;
class TimeManager;

void EnsureInputClassesRegistered();

// Installs a deterministic shell (in-memory defaults unless a preferences
// file is named) and the player's time-manager clock and screen-size
// listener for the fixture's life; the defaults come back after.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the installed shell (a fresh process's view of the file).
  void InstallShell(const std::string& preferencesPath = std::string());

  std::unique_ptr<shell::DeterministicShell> m_Shell;
};

// The time manager in slot 7 and the delayed-call manager in slot 9, made
// as global manager loading makes them, time reset at a clock of 100 s.
class ManagerFixture : public ShellFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One frame of real time: the clock advances, then the time manager.
  void Frame(double seconds);

  TimeManager* m_Time = nullptr;
  DelayedCallManager* m_Calls = nullptr;
};

// The input manager in slot 1 (default axes) and a 320 x 480 portrait
// screen, as the player has them when touches start arriving.
class InputManagerFixture : public ShellFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  InputManager* m_Input = nullptr;
};

// A folder of its own below the build tree's temporary folder, emptied.
std::string FreshTestFolder(const std::string& name);
