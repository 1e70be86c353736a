/*
 * Parses argv into a PlayerOptions and then checks how the options combine. Options and the single
 * bundle path may come in any order. Each option that takes a value consumes the next argument,
 * even one that starts with a dash. Parsing returns at the first error or at --help, leaving
 * options partly filled. After the loop, the bundle must be an existing folder, and the screenshot
 * interval and the out folder must both be given or both be absent.
 */
#include "Classes/PlayerOptions.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

bool ParsePositive(const char* text, int& out) {
  // At most 9 digits, so atoi cannot overflow an int (999999999 fits). A sign, a space or empty
  // text is refused, and "0" or "000" fails the final > 0 test.
  if (!text || !*text || std::strlen(text) > 9) return false;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  out = std::atoi(text);
  return out > 0;
}

// Decimal digits only, at most 4294967295.
bool ParseWord(const char* text, uint32_t& out) {
  // Ten digits can reach 9999999999, so the sum is kept in 64 bits and checked against the 32-bit
  // limit afterwards: 4294967296 is refused, 0 is accepted.
  if (!text || !*text || std::strlen(text) > 10) return false;
  uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + uint64_t(*c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  out = uint32_t(value);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // A path that stat cannot read, or that names a file, counts as no folder; stat follows symbolic
  // links, so a link to a folder passes.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The options listed here should match those that ParsePlayerOptions accepts.
std::string PlayerUsage() {
  return "usage: korvo-player BUNDLE [options]\n"
         "Runs the game in the bundle folder BUNDLE (its Data folder holds the player data).\n"
         "  --frames N              stop after N frames (the application terminates, exit status 0)\n"
         "  --fixed-fps N           a simulated clock advancing exactly 1/N s per frame; nothing\n"
         "                          paces in real time, so a run replays the same way every time\n"
         "  --window                show the frames in an X11 window (a mouse button is a touch)\n"
         "  --input FILE            play the input script FILE (touches, sensors, application events)\n"
         "  --screenshot-every N    write every N-th frame as DIR/frame-NNNNNN.png (needs --out)\n"
         "  --out DIR               the folder for the screenshots (created when missing)\n"
         "  --audio-out FILE.wav    where the audio output is written\n"
         "  --seed N                seed the scripts' generators with N (0 ... 4294967295)\n"
         "  --board FILE            the game deals the board written in FILE instead of its bags\n"
         "  --device MACHINE        report MACHINE (\"iPhone1,1\", ...) as the device's machine name\n"
         "  --net FILE              run the network script FILE (server, connect, disconnect, dump)\n"
         "  --ar-camera DIR         the AR camera shows the PNG pictures of DIR, one a frame (else a generated desk)\n"
         "  --ar-scenario FILE      the AR tracker follows the scenario FILE (target status and pose over time)\n"
         "  --help                  print this text\n";
}

PlayerOptionsResult ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
  // Starts from the defaults, so a reused struct carries nothing over from an earlier parse.
  options = PlayerOptions{};
  bool haveBundle = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The next argument is looked at for every arg, but only needValue consumes it.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto needValue = [&](const char* what) {
      if (!value) {
        error = arg + " needs " + what;
        return false;
      }
      // Skips the value so the loop does not treat it as an option or a bundle path; e.g. "--out
      // -x" takes "-x" as the folder.
      ++i;
      return true;
    };
    auto needNumber = [&](int& out) {
      if (!needValue("a positive number")) return false;
      if (!ParsePositive(value, out)) {
        error = arg + " needs a positive number, not '" + value + "'";
        return false;
      }
      return true;
    };
    // Returns at once, so the bundle and pairing checks do not apply; a failing argument before
    // --help is reported instead of the help.
    if (arg == "--help" || arg == "-h") return PlayerOptionsResult::kHelp;
    // A repeated option keeps its last value, e.g. "--frames 10 --frames 20" runs 20 frames.
    if (arg == "--frames") {
      if (!needNumber(options.frames)) return PlayerOptionsResult::kError;
    } else if (arg == "--fixed-fps") {
      if (!needNumber(options.fixedFps)) return PlayerOptionsResult::kError;
    } else if (arg == "--screenshot-every") {
      if (!needNumber(options.screenshotEvery)) return PlayerOptionsResult::kError;
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--input") {
      if (!needValue("a script file")) return PlayerOptionsResult::kError;
      options.inputScript = value;
    } else if (arg == "--seed") {
      if (!needValue("a number")) return PlayerOptionsResult::kError;
      if (!ParseWord(value, options.seed)) {
        error = arg + " needs a number from 0 to 4294967295, not '" + value + "'";
        return PlayerOptionsResult::kError;
      }
      // haveSeed separates an explicit "--seed 0" from the default 0.
      options.haveSeed = true;
    } else if (arg == "--board") {
      if (!needValue("a board file")) return PlayerOptionsResult::kError;
      options.boardFile = value;
    } else if (arg == "--device") {
      if (!needValue("a machine name")) return PlayerOptionsResult::kError;
      options.deviceMachine = value;
    } else if (arg == "--net") {
      if (!needValue("a script file")) return PlayerOptionsResult::kError;
      options.netScript = value;
    } else if (arg == "--ar-camera") {
      if (!needValue("a folder of PNG pictures")) return PlayerOptionsResult::kError;
      options.arCamera = value;
    } else if (arg == "--ar-scenario") {
      if (!needValue("a scenario file")) return PlayerOptionsResult::kError;
      options.arScenario = value;
    } else if (arg == "--out") {
      if (!needValue("a folder")) return PlayerOptionsResult::kError;
      options.outFolder = value;
    } else if (arg == "--audio-out") {
      if (!needValue("a WAV file")) return PlayerOptionsResult::kError;
      options.audioOut = value;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg + " (--help lists the options)";
      return PlayerOptionsResult::kError;
    } else if (haveBundle) {
      error = "only one bundle folder may be given, not also " + arg;
      return PlayerOptionsResult::kError;
    } else {
      options.bundlePath = arg;
      haveBundle = true;
    }
  }
  if (!haveBundle) {
    error = "no bundle folder given (--help lists the options)";
    return PlayerOptionsResult::kError;
  }
  // Checked only after the loop, so an unknown option later on the line is reported first.
  if (!IsFolder(options.bundlePath)) {
    error = "the bundle folder " + options.bundlePath + " does not exist";
    return PlayerOptionsResult::kError;
  }
  // Compares the two presences: "--screenshot-every 5" without --out, or --out without an
  // interval, differ and fail.
  if ((options.screenshotEvery > 0) != !options.outFolder.empty()) {
    error = "--screenshot-every and --out go together";
    return PlayerOptionsResult::kError;
  }
  return PlayerOptionsResult::kRun;
}
