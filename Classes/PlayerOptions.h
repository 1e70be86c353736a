#pragma once
// The player's command line:
//   korvo-player BUNDLE [--frames N] [--fixed-fps N] [--window] [--input FILE]
//                [--screenshot-every N --out DIR] [--audio-out FILE.wav]
//                [--seed N] [--board FILE] [--device MACHINE] [--net FILE]
//                [--ar-camera DIR] [--ar-scenario FILE]
#include <cstdint>
#include <string>

struct PlayerOptions {
  std::string bundlePath;
  int frames = 0;     // 0: until the player quits
  int fixedFps = 0;   // 0: the real clock
  bool window = false;
  std::string inputScript;
  int screenshotEvery = 0;  // 0: none
  std::string outFolder;
  std::string audioOut;  // kept for the audio kit's WAV output
  // Test aids: a fixed seed for the scripts' generators, a board the game
  // deals instead of its bags, the machine name the shell reports.
  bool haveSeed = false;
  uint32_t seed = 0;
  std::string boardFile;
  std::string deviceMachine;
  std::string netScript;  // the network test driver's script
  // The AR kit's simulated camera: a folder of PNG pictures (else generated)
  // and the tracker's scenario.
  std::string arCamera;
  std::string arScenario;
};

enum class PlayerOptionsResult { kRun, kHelp, kError };

// kError comes with a one-line message in error (the caller exits with
// status 2): an unknown option, a missing or malformed value, no bundle or
// more than one, a bundle that is not a folder, --screenshot-every without
// --out or the other way round, a seed that is no unsigned 32-bit number.
PlayerOptionsResult ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// The text --help prints.
std::string PlayerUsage();
