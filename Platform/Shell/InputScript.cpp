/*
 * Turns the input script's text into a checked list of events and plays them out frame by frame.
 * Parse splits each line into words, ParseLine fills one event from them, and Parse then adds the
 * checks that span lines: frames never go backwards, and each finger goes began, then other
 * phases, then ended or cancelled. Any error leaves no events at all. InputScriptPlayer walks its
 * own copy of the list with a cursor, turns touches into Touch objects through a TouchTracker and
 * routes each kind to one target. DeliverApplicationEvent is the application target, mapping those
 * events onto the delegate, the application and the device.
 */
#include "Platform/Shell/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Platform/Shell/Application.h"
#include "Platform/Shell/Device.h"

namespace shell {

namespace {

// Scripts are hand-written text; anything this large is a mistake.
constexpr std::streamoff kMaxScriptSize = 16 << 20;
// Both limits keep the parsed value within int for the static_cast that follows.
constexpr long kMaxFrame = 1L << 30;
constexpr long kMaxFinger = 1L << 20;

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Digits only, so signs, spaces and hex are rejected: "007" gives 7, while "-1" fails. A value too
// large for long saturates at the largest long, which every limit here rejects.
bool ParseInteger(const std::string& word, long limit, long& out) {
  if (word.empty() || word.size() > 12) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  out = std::strtol(word.c_str(), nullptr, 10);
  return out <= limit;
}

// The whole word must be used up. errno catches overflow such as "1e999", and isfinite rejects
// "inf" and "nan", which strtod would otherwise accept.
bool ParseNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(word.c_str(), &end);
  return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool ParsePhase(const std::string& word, TouchPhase& out) {
  static const std::map<std::string, TouchPhase> phases = {
      {"began", TouchPhase::kBegan},         {"moved", TouchPhase::kMoved},
      {"stationary", TouchPhase::kStationary}, {"ended", TouchPhase::kEnded},
      {"cancelled", TouchPhase::kCancelled}};
  const auto found = phases.find(word);
  if (found == phases.end()) return false;
  out = found->second;
  return true;
}

struct KindInfo {
  InputEventKind kind;
  int numbers;  // numeric arguments after the kind; -1 for touch and text
};

const std::map<std::string, KindInfo>& Kinds() {
  static const std::map<std::string, KindInfo> kinds = {
      {"touch", {InputEventKind::kTouch, -1}},
      {"accel", {InputEventKind::kAccel, 3}},
      {"gyro", {InputEventKind::kGyro, 3}},
      {"location", {InputEventKind::kLocation, 5}},
      {"text", {InputEventKind::kText, -1}},
      {"pause", {InputEventKind::kPause, 0}},
      {"resume", {InputEventKind::kResume, 0}},
      {"background", {InputEventKind::kBackground, 0}},
      {"foreground", {InputEventKind::kForeground, 0}},
      {"orientation", {InputEventKind::kOrientation, -1}},
      {"memorywarning", {InputEventKind::kMemoryWarning, 0}},
      {"quit", {InputEventKind::kQuit, 0}},
  };
  return kinds;
}

// Parses one line's words into event; answers what is wrong, or "".
std::string ParseLine(const std::string& line, const std::vector<std::string>& words, InputEvent& event) {
  // words is never empty here, because Parse skips empty lines before it calls.
  long frame = 0;
  if (!ParseInteger(words[0], kMaxFrame, frame)) return "frame '" + words[0] + "' is not a frame number";
  event.frame = static_cast<int>(frame);
  if (words.size() < 2) return "an event kind is missing after the frame";
  const auto kind = Kinds().find(words[1]);
  if (kind == Kinds().end()) return "unknown event kind '" + words[1] + "'";
  event.kind = kind->second.kind;
  const size_t args = words.size() - 2;
  switch (event.kind) {
    case InputEventKind::kTouch: {
      if (args != 4) return "touch takes <finger> <phase> <x> <y>";
      long finger = 0;
      if (!ParseInteger(words[2], kMaxFinger, finger)) return "finger '" + words[2] + "' is not a non-negative integer";
      event.finger = static_cast<int>(finger);
      if (!ParsePhase(words[3], event.phase))
        return "phase '" + words[3] + "' is not one of began, moved, stationary, ended, cancelled";
      for (int i = 0; i < 2; ++i)
        if (!ParseNumber(words[4 + i], event.values[i])) return "'" + words[4 + i] + "' is not a number";
      return "";
    }
    case InputEventKind::kText: {
      // The text is the rest of the line after the kind and one separator.
      const size_t at = line.find("text");
      // One separator after the kind is skipped. "12 text hello" has the kind at index 3 and the
      // text starting at index 8, giving "hello". "12 text" alone gives an empty text, and "12
      // text  hi" keeps " hi".
      const size_t start = at + 4 < line.size() ? at + 5 : line.size();
      event.text = line.substr(start);
      return "";
    }
    case InputEventKind::kOrientation: {
      long orientation = 0;
      // The limit of 4 plus the check for values below 1 leave only 1 to 4, which are stored in
      // finger.
      if (args != 1 || !ParseInteger(words[2], 4, orientation) || orientation < 1)
        return "orientation takes one of 1, 2, 3, 4";
      event.finger = static_cast<int>(orientation);
      return "";
    }
    default: {
      // For example, location wants 5 numbers and fills values[0] to values[4]; pause wants none.
      const int wanted = kind->second.numbers;
      if (static_cast<int>(args) != wanted)
        return words[1] + (wanted == 0 ? " takes no arguments" : " takes " + std::to_string(wanted) + " numbers");
      for (int i = 0; i < wanted; ++i)
        if (!ParseNumber(words[2 + i], event.values[i])) return "'" + words[2 + i] + "' is not a number";
      return "";
    }
  }
}

}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  m_Events.clear();
  std::vector<InputEvent> events;
  // The fingers that are down at this point of the file, by number. Fingers still down at the end
  // of the file are not an error.
  std::set<int> down;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  int lastFrame = 0;
  auto fail = [&](const std::string& what) {
    error = "Input script " + fileName + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Trimming the '\r' lets files with CRLF line endings parse the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment runs to the end of the line, except inside a text event,
    // whose text is the whole rest of the line.
    std::vector<std::string> words = Words(line.substr(0, line.find('#')));
    // For a text event the whole line is split again, so a '#' inside the text stays part of it.
    if (words.size() >= 2 && words[1] == "text") words = Words(line);
    if (words.empty()) continue;
    InputEvent event;
    event.line = lineNumber;
    const std::string wrong = ParseLine(line, words, event);
    if (!wrong.empty()) return fail(wrong);
    // Equal frames are allowed, and events of the same frame keep their file order.
    if (event.frame < lastFrame)
      return fail("frame " + std::to_string(event.frame) + " comes after frame " + std::to_string(lastFrame));
    lastFrame = event.frame;
    if (event.kind == InputEventKind::kTouch) {
      // For example, "0 touch 1 began", "0 touch 1 moved", "1 touch 1 ended" is accepted, but a
      // second began for finger 1 before its ended, or a moved for a finger that is not down,
      // fails.
      const bool isDown = down.count(event.finger) != 0;
      if (event.phase == TouchPhase::kBegan && isDown)
        return fail("finger " + std::to_string(event.finger) + " began while it is down");
      if (event.phase != TouchPhase::kBegan && !isDown)
        return fail("finger " + std::to_string(event.finger) + " is not down");
      if (event.phase == TouchPhase::kBegan) down.insert(event.finger);
      if (event.phase == TouchPhase::kEnded || event.phase == TouchPhase::kCancelled) down.erase(event.finger);
    }
    events.push_back(std::move(event));
  }
  // Events are stored only after every line has passed, so a failure leaves the list empty.
  m_Events = std::move(events);
  return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
  // Opened at the end so that tellg gives the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "Input script " + path + ": cannot be read";
    return false;
  }
  const std::streamoff size = in.tellg();
  // tellg answers -1 on failure; files over the size limit are refused before anything is
  // allocated.
  if (size < 0 || size > kMaxScriptSize) {
    error = "Input script " + path + ": is not a script file";
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(&text[0], size);
  return Parse(text, path, error);
}

// m_Next only moves forward. With events at frames 0, 0 and 3, DeliverFrame(2) delivers two
// events, DeliverFrame(3) delivers one, and a later DeliverFrame(2) delivers none. Skipped frames
// are caught up in one call.
int InputScriptPlayer::DeliverFrame(int frame) {
  int delivered = 0;
  while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame) {
    const InputEvent& event = m_Events[m_Next++];
    ++delivered;
    // The clock is read for each event; without one, timestamps are 0.
    const double now = m_Targets.now ? m_Targets.now() : 0.0;
    switch (event.kind) {
      case InputEventKind::kTouch: {
        TouchEvent touchEvent;
        const Touch* touch = m_Touches.Update(event.finger, event.phase, static_cast<float>(event.values[0]),
                                              static_cast<float>(event.values[1]), now, touchEvent);
        // When the tracker answers null, or no touch target is set, the touch is dropped.
        if (touch && m_Targets.touches) m_Targets.touches(event.phase, TouchSet{touch}, touchEvent);
        break;
      }
      case InputEventKind::kAccel:
        if (m_Targets.accelerate)
          m_Targets.accelerate(AccelerometerSample{event.values[0], event.values[1], event.values[2], now});
        break;
      case InputEventKind::kGyro:
      case InputEventKind::kLocation:
      case InputEventKind::kText:
        if (m_Targets.sensors) m_Targets.sensors(event);
        break;
      // The remaining kinds are pause, resume, background, foreground, orientation, memorywarning
      // and quit.
      default:
        if (m_Targets.application) m_Targets.application(event);
        break;
    }
  }
  return delivered;
}

// Without a delegate, only quit and orientation still take effect.
void DeliverApplicationEvent(Application& application, const InputEvent& event) {
  ApplicationDelegate* delegate = application.GetDelegate();
  switch (event.kind) {
    case InputEventKind::kPause:
      if (delegate) delegate->applicationWillResignActive();
      break;
    case InputEventKind::kResume:
      if (delegate) delegate->applicationDidBecomeActive();
      break;
    case InputEventKind::kBackground:
      if (delegate) delegate->applicationDidEnterBackground();
      break;
    case InputEventKind::kForeground:
      if (delegate) delegate->applicationWillEnterForeground();
      break;
    case InputEventKind::kMemoryWarning:
      if (delegate) delegate->applicationDidReceiveMemoryWarning();
      break;
    case InputEventKind::kQuit:
      application.Terminate();
      break;
    case InputEventKind::kOrientation:
      Device::Current().SetOrientation(event.finger);
      break;
    default:
      break;
  }
}

}  // namespace shell
