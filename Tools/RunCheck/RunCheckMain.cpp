// korvo-run-check: checks a run of the sample game (scripts/run) against
// oracles of its own.
//   korvo-run-check --board FILE --log FILE [--prefs FILE --input FILE]
//                   [--table KEY] [--low-detail N] [--target N] [--frames DIR --frames DIR]
//                   [--ar-scenario FILE --ar-frames DIR]
// - the score: each scripted swap is tested on the board fixture by the
//   game's match rules and scored by the score table (times the combo and
//   the cascade level); cascades score the groups the log lists. The running
//   total must be the HUD's score at the end of every turn, and the stage
//   must clear at the turn that first reaches the target (and at no other);
//   the log shows no exception;
// - the preferences (read with libplist): the first-run entries, the last
//   screen, the lifetime score, and a score table of one row holding the
//   score and the first 8 characters the input script typed;
// - the frames: two runs' PNGs are the same byte for byte; in an AR run
//   (60 frames a second, the scenario the player was given) a frame while
//   the target is tracked shows face 0's fixture colours at the tile centres
//   projected from the scenario's pose, and one while it is lost shows the
//   camera picture (the bare desk) there, from the game's start to the first
//   swap.
// With the board alone it checks that the fixture holds no match to start with.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <plist/plist.h>

#include "Platform/ARKit/ARScenario.h"
#include "Platform/ARKit/SimulatedARKit.h"
#include "Tests/Support/PngReader.h"
#include "Tools/RunCheck/CubeBoard.h"
#include "Tools/RunCheck/TargetProjection.h"

namespace {

using namespace korvo::runcheck;

int g_failures = 0;

void Fail(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "korvo-run-check: %s\n", what.c_str());
  ++g_failures;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Contains(const std::vector<TileId>& tiles, const TileId& t) {
  for (const TileId& x : tiles)
    if (x == t) return true;
  return false;
}

// The points a cascade group of the log may score: its row's entry times
// the combo (rows by size), or the entry plus up to one bonus a tile.
bool CascadePointsFit(int n, const TileId& anchor, int specials, int combo, int level, int points) {
  if (level <= 0 || points % level != 0) return false;
  const int base = points / level;
  Group g{anchor, Shape::kColumn, std::vector<TileId>(n, anchor), specials};
  const int row = ScoreRow(specials);
  if (!RowTakesBonuses(row)) {
    if (base == GroupPoints(g, combo, 0)) return true;
    const bool corner = (anchor.row == 0 || anchor.row == kGrid - 1) && (anchor.column == 0 || anchor.column == kGrid - 1);
    g.shape = Shape::kCorner;
    return row == 0 && n == 3 && corner && base == GroupPoints(g, combo, 0);
  }
  const int extra = base - GroupPoints(g, combo, 0);
  return extra >= 0 && extra % kSweepBonus == 0 && extra / kSweepBonus <= n;
}

// The tiles a cascade group of n tiles may hold: its anchor's column and
// row, n - 1 steps each way (its corner neighbours among them).
void ForgetAround(CubeBoard* board, const TileId& anchor, int n) {
  board->Forget(anchor);
  for (int d = 0; d < 4; ++d) {
    TileId t = anchor;
    int dir = d;
    for (int i = 1; i < n; ++i) {
      const TileId next = CubeBoard::Neighbour(t, dir);
      dir = CubeBoard::ContinueDirection(dir, t.face, next.face);
      t = next;
      board->Forget(t);
    }
  }
}

struct Expected {
  Group group;
  int points;
};

struct Summary {
  int total = 0;
  bool noMatch = false, threeLine = false, lineSpecial = false, stageCleared = false;
};

Summary CheckScore(CubeBoard board, const std::string& log, int target) {
  Summary s;
  const std::regex turnRe("^Turn: (.+\\)) with (.+\\))$");
  const std::regex groupRe("^Group of (\\d+) at (.+\\)) specials (\\d+) scores (\\d+) effect \\d+$");
  const std::regex cascadeRe("^Cascade (\\d+): (\\d+) groups$");
  const std::regex overRe("^Turn over: score (\\d+) ");
  const std::regex stageRe("^Stage cleared: round \\d+, stage \\d+, score (\\d+)");
  std::istringstream in(log);
  std::string line;
  int turn = 0, level = 0, combo = 0;
  bool inTurn = false, swapStep = false, stageThisTurn = false, matched = false;
  std::vector<Expected> expected;
  std::vector<TileId> fixtureSpecials;
  std::smatch m;
  const auto where = [&] { return "turn " + std::to_string(turn) + ": "; };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A script's exception is logged and the frame goes on: the run must have none.
    if (line.find("Exception") != std::string::npos) Fail("the log shows an exception: " + line);
    if (std::regex_search(line, m, turnRe)) {
      TileId a, b;
      if (!ParseTileName(m[1], &a) || !ParseTileName(m[2], &b)) {
        Fail("unreadable turn line: " + line);
        continue;
      }
      if (inTurn) Fail(where() + "a turn starts before the last one ended");
      ++turn;
      inTurn = true;
      stageThisTurn = false;
      swapStep = true;
      level = 1;
      combo = 0;
      expected.clear();
      board.Exchange(a, b);
      try {
        std::vector<Group> groups;
        std::vector<Group> lines;
        for (const TileId& t : {a, b})
          for (const Group& g : board.Test(t)) (g.shape == Shape::kCorner ? groups : lines).push_back(g);
        groups.insert(groups.end(), lines.begin(), lines.end());
        matched = !groups.empty();
        if (!matched) {
          board.Exchange(a, b);
          s.noMatch = true;
          std::printf("turn %d: %s with %s: no match, swapped back\n", turn, TileName(a).c_str(), TileName(b).c_str());
          continue;
        }
        std::vector<TileId> swept = SweepBonusTiles(&groups, board);
        bool anySweepOfColour = false;
        for (size_t i = 0; i < groups.size(); ++i) {
          int bonusTiles = 0;
          for (const TileId& t : groups[i].tiles) bonusTiles += Contains(swept, t) ? 1 : 0;
          expected.push_back({groups[i], GroupPoints(groups[i], static_cast<int>(i) + 1, bonusTiles)});
          const int row = ScoreRow(groups[i].specials);
          if (row == 0x100 || row == 0x80 || row == 2) anySweepOfColour = true;
          if (row == 4)
            for (const TileId& t : groups[i].tiles)
              if (board.Special(t) == 4) s.lineSpecial = true;
        }
        if (groups.size() == 1 && groups[0].tiles.size() == 3 && groups[0].specials == 0) s.threeLine = true;
        std::printf("turn %d: %s with %s: %zu group(s)\n", turn, TileName(a).c_str(), TileName(b).c_str(),
                    groups.size());
        // What the turn destroys comes back in colours of the game's draw.
        for (const Group& g : groups)
          for (const TileId& t : g.tiles) board.Forget(t);
        for (const TileId& t : swept) board.Forget(t);
        if (anySweepOfColour) board.ForgetAll();
      } catch (const std::exception& e) {
        Fail(where() + e.what());
        board.ForgetAll();
      }
    } else if (std::regex_search(line, m, cascadeRe)) {
      if (!inTurn) continue;
      const int next = std::stoi(m[1]);
      if (next != level + 1) Fail(where() + "cascade level " + m[1].str() + " after level " + std::to_string(level));
      level = next;
      combo = 0;
      swapStep = false;
    } else if (std::regex_search(line, m, groupRe)) {
      if (!inTurn) {
        Fail("a group scores outside a turn: " + line);
        continue;
      }
      const int n = std::stoi(m[1]), specials = std::stoi(m[3]), points = std::stoi(m[4]);
      TileId anchor;
      if (!ParseTileName(m[2], &anchor)) {
        Fail("unreadable group line: " + line);
        continue;
      }
      ++combo;
      if (swapStep) {
        if (combo > static_cast<int>(expected.size())) {
          Fail(where() + "the log scores a group the swap does not make: " + line);
        } else {
          const Expected& e = expected[combo - 1];
          if (e.group.anchor != anchor || static_cast<int>(e.group.tiles.size()) != n || e.group.specials != specials ||
              e.points != points)
            Fail(where() + "expected a group of " + std::to_string(e.group.tiles.size()) + " at " +
                 TileName(e.group.anchor) + " specials " + std::to_string(e.group.specials) + " scoring " +
                 std::to_string(e.points) + ", the log shows: " + line);
        }
        std::printf("  group of %d at %s: %d points\n", n, TileName(anchor).c_str(), points);
      } else {
        if (!CascadePointsFit(n, anchor, specials, combo, level, points))
          Fail(where() + "cascade " + std::to_string(level) + " group " + std::to_string(combo) +
               " cannot score so by the table: " + line);
        std::printf("  cascade %d: group of %d at %s: %d points\n", level, n, TileName(anchor).c_str(), points);
        ForgetAround(&board, anchor, n);
        if (specials != 0) board.ForgetAll();
      }
      s.total += points;
    } else if (std::regex_search(line, m, stageRe)) {
      if (!inTurn) Fail("the stage clears outside a turn");
      stageThisTurn = true;
    } else if (std::regex_search(line, m, overRe)) {
      if (!inTurn) continue;
      inTurn = false;
      if (swapStep && combo != static_cast<int>(expected.size()))
        Fail(where() + std::to_string(expected.size()) + " group(s) expected, the log scores " + std::to_string(combo));
      const int hud = std::stoi(m[1]);
      if (hud != s.total)
        Fail(where() + "the HUD shows " + std::to_string(hud) + ", the table gives " + std::to_string(s.total));
      const bool shouldClear = !s.stageCleared && s.total >= target;
      if (stageThisTurn != shouldClear)
        Fail(where() + (shouldClear ? "the total reaches " : "the stage clears at ") + std::to_string(s.total) +
             (shouldClear ? " but the stage does not clear" : ", not at the first turn reaching " + std::to_string(target)));
      if (shouldClear) s.stageCleared = true;
      std::printf("  turn over: score %d%s\n", hud, stageThisTurn ? ", the stage clears" : "");
    }
  }
  if (inTurn) Fail(where() + "the log ends inside the turn");
  if (!s.noMatch) Fail("no scripted swap is left without a match");
  if (!s.threeLine) Fail("no scripted swap makes a single line of three");
  if (!s.lineSpecial) Fail("no scripted swap makes a line through a fixture tile with the line special");
  if (!s.stageCleared) Fail("the run never reaches the stage's target " + std::to_string(target));
  return s;
}

// Values of the preferences file as text (reals with six decimals).
std::map<std::string, std::string> ReadPreferences(const std::string& path) {
  const std::string data = ReadFile(path);
  plist_t root = nullptr;
  if (!data.empty()) plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) {
    if (root) plist_free(root);
    throw std::runtime_error(path + " is not a property-list dictionary");
  }
  std::map<std::string, std::string> values;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root, &it);
  for (;;) {
    char* key = nullptr;
    plist_t node = nullptr;
    plist_dict_next_item(root, it, &key, &node);
    if (!key) break;
    char text[64] = "?";
    switch (plist_get_node_type(node)) {
      case PLIST_STRING: {
        char* v = nullptr;
        plist_get_string_val(node, &v);
        values[key] = v ? v : "";
        std::free(v);
        std::free(key);
        continue;
      }
      case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(static_cast<int64_t>(v)));
        break;
      }
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        std::snprintf(text, sizeof text, "%.6f", v);
        break;
      }
      default:
        break;
    }
    values[key] = text;
    std::free(key);
  }
  std::free(it);
  plist_free(root);
  return values;
}

// The text of the input script's last `text` line, as the keyboard got it.
std::string TypedName(const std::string& script) {
  std::istringstream in(script);
  std::string line, typed;
  bool found = false;
  const std::regex textRe("^\\s*\\d+\\s+text ?(.*)$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, textRe)) typed = m[1], found = true;
  }
  if (!found) throw std::runtime_error("the input script types no text");
  return typed;
}

void CheckPreferences(const std::string& path, const std::string& table, const std::string& typed, int score,
                      int lowDetail) {
  const std::map<std::string, std::string> values = ReadPreferences(path);
  const std::string name = typed.substr(0, 8);
  const std::vector<std::pair<std::string, std::string>> wanted = {
      {"FirstRun", "1"}, {"MusicVolume", "0.500000"}, {"EffectsVolume", "0.750000"}, {"Sensitivity", "1.000000"},
      {"LowDetail", std::to_string(lowDetail)}, {"Brightness", "0.500000"}, {"AchievementsInitialised", "1"},
      {"ARGamesPlayed", "0"}, {"LastScreen", "ScreenMenu"}, {"LifetimeScore", std::to_string(score)},
      {table + "Count", "1"}, {table + "Score0", std::to_string(score)}, {table + "Name0", name}};
  for (const auto& [key, value] : wanted) {
    const auto it = values.find(key);
    if (it == values.end())
      Fail("the preferences lack " + key + " (wanted " + value + ")");
    else if (it->second != value)
      Fail("the preferences hold " + key + "=" + it->second + ", wanted " + value);
  }
  for (const char* absent : {"Score1", "Name1"})
    if (values.count(table + absent)) Fail("the score table holds a second row: " + table + absent);
  std::printf("preferences: %zu entries, the table's row %s:%d\n", values.size(), name.c_str(), score);
}

void CheckFrames(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::set<std::string> names[2];
  const std::string dirs[2] = {a, b};
  for (int i = 0; i < 2; ++i)
    for (const auto& entry : fs::directory_iterator(dirs[i]))
      if (entry.path().extension() == ".png") names[i].insert(entry.path().filename().string());
  if (names[0].empty()) Fail("no frames in " + a);
  if (names[0] != names[1]) Fail("the two runs wrote different sets of frames");
  int same = 0;
  for (const std::string& n : names[0]) {
    if (!names[1].count(n)) continue;
    if (ReadFile(a + "/" + n) == ReadFile(b + "/" + n))
      ++same;
    else
      Fail("frame " + n + " differs between the two runs");
  }
  std::printf("frames: %d of %zu the same in both runs\n", same, names[0].size());
}

// The frames of the input script's taps, in order.
std::vector<int> TapFrames(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  std::vector<int> taps;
  const std::regex tapRe("^\\s*(\\d+)\\s+touch\\s+\\d+\\s+began\\b.*$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, tapRe)) taps.push_back(std::stoi(m[1]));
  }
  return taps;
}

constexpr double kFramesPerSecond = 60;
// A frame this near a change of the scenario's step may show either side.
constexpr double kStepMargin = 0.2;

// The AR run's frames while its board stands as the fixture dealt it: from a
// second and a half after the script's second tap (play; the flow enters the
// game a second after it) to its third (the first swap).
void CheckTrackedFrames(const CubeBoard& board, const std::string& scenarioPath, const std::string& dir,
                        const std::string& script) {
  arkit::Scenario scenario;
  std::string error;
  if (!arkit::LoadScenario(scenarioPath, scenario, error)) throw std::runtime_error(error);
  const std::vector<int> taps = TapFrames(script);
  if (taps.size() < 3) throw std::runtime_error("the input script taps no swap after play");
  const int from = taps[1] + 90, to = taps[2];
  int tracked = 0, lost = 0;
  const TargetPose* lastPose = nullptr;
  TargetPose pose{};
  std::vector<uint8_t> desk(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
  arkit::SimulatedARKit::DrawDesk(kScreenWidth, kScreenHeight, nullptr, desk.data());
  for (int frame = 0; frame < to; ++frame) {
    const double t = frame / kFramesPerSecond;
    const arkit::ScenarioStep* step = scenario.StepAt(t);
    if (step && step->hasPose) {
      pose = TargetPose::FromKit(step->pose);
      lastPose = &pose;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    if (frame < from || !std::filesystem::exists(dir + name)) continue;
    if (!step || step != scenario.StepAt(t - kStepMargin) || step != scenario.StepAt(t + kStepMargin)) continue;
    const Png shot = ReadPng(dir + name);
    if (!shot.read || shot.width != kScreenWidth || shot.height != kScreenHeight) {
      Fail(std::string("frame ") + (name + 1) + " is not a " + std::to_string(kScreenWidth) + " x " +
           std::to_string(kScreenHeight) + " RGB picture");
      continue;
    }
    if (!step->hasPose && !lastPose) continue;
    // The game shows the cube while the target is detected or tracked.
    const bool seen = step->hasPose && step->status >= arkit::kDetected;
    // Out of sight the picture is the bare desk; a pose the tracker does not
    // report still shows the printed target in it.
    std::vector<uint8_t> picture;
    if (!seen && step->hasPose) {
      picture.resize(desk.size());
      arkit::SimulatedARKit::DrawDesk(kScreenWidth, kScreenHeight, &step->pose, picture.data());
    }
    int looked = 0;
    for (int row = 0; row < kGrid; ++row)
      for (int column = 0; column < kGrid; ++column) {
        const Pixel p = TilePixel(*lastPose, row, column);
        if (p.x < 0 || p.x >= kScreenWidth || p.y < 0 || p.y >= kScreenHeight || UnderPauseButton(p.x, p.y)) continue;
        ++looked;
        const unsigned char* c = shot.At(p.x, p.y);
        const std::string where = std::string(name + 1) + ": face 0's tile (" + std::to_string(row) + ", " +
                                  std::to_string(column) + ") at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                  ") shows " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                                  std::to_string(c[2]);
        if (seen) {
          const char want = ColourLetterOf(board.Colour(TileId{0, row, column}));
          if (ColourLetter(c) != want) Fail(where + ", the tracked target's fixture colour is " + want);
        } else if (!ShowsPicture(c, picture.empty() ? desk : picture, p.x, p.y)) {
          Fail(where + ", not the camera picture of the lost target");
        }
      }
    // A frame counts when the pose puts a tile centre on the screen.
    if (looked > 0) (seen ? tracked : lost) += 1;
  }
  if (tracked == 0) Fail("no frame of the AR run shows the target tracked before the first swap");
  if (lost == 0) Fail("no frame of the AR run shows the target lost before the first swap");
  std::printf("AR frames: %d tracked and %d lost before the first swap show the cube and the picture\n", tracked, lost);
}

}  // namespace

int main(int argc, char** argv) {
  std::string boardPath, logPath, prefsPath, inputPath, table = "Scores3D", scenarioPath, arFrames;
  std::vector<std::string> frames;
  int target = 5000, lowDetail = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "korvo-run-check: %s needs a value\n", arg.c_str());
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--board") boardPath = value;
    else if (arg == "--log") logPath = value;
    else if (arg == "--prefs") prefsPath = value;
    else if (arg == "--input") inputPath = value;
    else if (arg == "--table") table = value;
    else if (arg == "--frames") frames.push_back(value);
    else if (arg == "--ar-scenario") scenarioPath = value;
    else if (arg == "--ar-frames") arFrames = value;
    else if (arg == "--target") target = std::atoi(value.c_str());
    else if (arg == "--low-detail") lowDetail = std::atoi(value.c_str());
    else {
      std::fprintf(stderr, "korvo-run-check: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (boardPath.empty() || (!prefsPath.empty() && (logPath.empty() || inputPath.empty())) ||
      (!frames.empty() && frames.size() != 2) || scenarioPath.empty() != arFrames.empty() ||
      (!arFrames.empty() && inputPath.empty())) {
    std::fprintf(stderr,
                 "usage: korvo-run-check --board FILE [--log FILE [--prefs FILE --input FILE] [--table KEY]"
                 " [--low-detail N] [--target N]] [--frames DIR --frames DIR]"
                 " [--ar-scenario FILE --ar-frames DIR --input FILE]\n");
    return 2;
  }
  try {
    const CubeBoard board = CubeBoard::Parse(ReadFile(boardPath));
    // The game re-rolls tiles that start in a match: such a fixture is not what the board shows.
    for (const TileId& t : board.Matched()) Fail("the fixture starts with a match at " + TileName(t));
    if (!logPath.empty()) {
      const Summary s = CheckScore(board, ReadFile(logPath), target);
      if (!prefsPath.empty()) CheckPreferences(prefsPath, table, TypedName(ReadFile(inputPath)), s.total, lowDetail);
    }
    if (frames.size() == 2) CheckFrames(frames[0], frames[1]);
    if (!arFrames.empty()) CheckTrackedFrames(board, scenarioPath, arFrames, ReadFile(inputPath));
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  if (g_failures) {
    std::fprintf(stderr, "korvo-run-check: %d problem(s)\n", g_failures);
    return 1;
  }
  std::printf("korvo-run-check: the run holds\n");
  return 0;
}
