/*
 * Turns a simulated-tracker script into a Scenario and answers which step is in force at a given
 * time. ParseScenario builds the result in a separate Scenario and validates every field against
 * the header's limits. It copies the result into the caller's Scenario only after the last line
 * parses. LoadScenario reads the file in fixed chunks under a byte cap before parsing. StepAt
 * relies on the time order that the parser enforces.
 */
#include "Platform/ARKit/ARScenario.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace arkit {
namespace {

// Any run of spaces or tabs separates words, so blank lines give no words.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The whole word must be consumed, and overflow or a non-finite value is rejected. For example,
// "2s" and "1e999" both fail.
bool ParseFloat(const std::string& text, double& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end != text.c_str() && *end == '\0' && std::isfinite(out);
}

// Base 10 only: "0x10" stops at the x and is rejected.
bool ParseInt(const std::string& text, long& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end != text.c_str() && *end == '\0';
}

}  // namespace

// upper_bound finds the first step later than the time; the step before it is in force. With steps
// at 0, 2 and 5, a time of 2 gives the step at 2, and -1 gives null. Among equal times the last
// step wins.
const ScenarioStep* Scenario::StepAt(double seconds) const {
  auto after = std::upper_bound(steps.begin(), steps.end(), seconds,
                                [](double t, const ScenarioStep& step) { return t < step.seconds; });
  return after == steps.begin() ? nullptr : &*(after - 1);
}

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error) {
  // Cleared up front so that any failure leaves the caller's scenario empty.
  scenario = Scenario();
  Scenario parsed;
  bool haveName = false;
  bool haveError = false;
  std::istringstream in(text);
  std::string line;
  size_t number = 0;
  auto fail = [&](const std::string& reason) {
    error = std::to_string(number) + ": " + reason;
    return false;
  };
  while (std::getline(in, line)) {
    // Counted before any check, so errors name lines from 1.
    ++number;
    // The length includes any comment text, since it is checked before the '#' cut.
    if (line.size() > kMaxScenarioLineLength)
      return fail("the line is longer than " + std::to_string(kMaxScenarioLineLength) + " characters");
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    if (words[0] == "target") {
      if (words.size() != 2) return fail("target needs one name");
      // A target line after the first step is rejected, so the name is fixed before any timing.
      if (haveName || !parsed.steps.empty()) return fail("the target is named once, before the first step");
      if (words[1].size() > kMaxTrackableNameLength) return fail("the target's name is too long");
      parsed.trackableName = words[1];
      haveName = true;
      continue;
    }
    if (words[0] == "init-error") {
      long code = 0;
      // Accepts only -1000 to -1.
      if (words.size() != 2 || !ParseInt(words[1], code) || code >= 0 || code < -1000)
        return fail("init-error needs one negative code");
      if (haveError) return fail("init-error is given once");
      parsed.initError = static_cast<int>(code);
      haveError = true;
      continue;
    }
    if (words.size() != 2 && words.size() != 8) return fail("a step is SECONDS STATUS, optionally with six pose values");
    ScenarioStep step;
    long status = 0;
    if (!ParseFloat(words[0], step.seconds) || step.seconds < 0) return fail("the time is no number of seconds");
    // Equal times are allowed; StepAt then uses the later line.
    if (!parsed.steps.empty() && step.seconds < parsed.steps.back().seconds) return fail("the steps go back in time");
    if (!ParseInt(words[1], status) || status < 0 || status > 4) return fail("the status is not 0 to 4");
    step.status = static_cast<int>(status);
    if (words.size() == 8) {
      step.hasPose = true;
      for (int i = 0; i < 6; ++i) {
        double value = 0;
        // The first three values are the position and the last three the Euler angles in degrees.
        // Each must be at most 1e6 in size.
        if (!ParseFloat(words[2 + i], value) || std::fabs(value) > 1e6) return fail("a pose value is no number");
        (i < 3 ? step.pose.position[i] : step.pose.eulerDegrees[i - 3]) = static_cast<float>(value);
      }
    }
    // Checked before the push, so at most kMaxScenarioSteps steps are kept.
    if (parsed.steps.size() >= kMaxScenarioSteps) return fail("more than " + std::to_string(kMaxScenarioSteps) + " steps");
    parsed.steps.push_back(step);
  }
  scenario = std::move(parsed);
  return true;
}

// Binary mode, so the text reaches ParseScenario byte for byte.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "the AR scenario " + path + " cannot be read";
    return false;
  }
  std::string text;
  char buffer[65536];
  // A final short chunk fails the read but still has a gcount, so it is appended too.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(file.gcount()));
    // Checked after each chunk, so at most the cap plus one chunk is held before giving up.
    if (text.size() > kMaxScenarioBytes) {
      error = "the AR scenario " + path + " is larger than " + std::to_string(kMaxScenarioBytes) + " bytes";
      return false;
    }
  }
  if (!ParseScenario(text, scenario, error)) {
    // The parser's "LINE: reason" follows the path after a colon.
    error = "the AR scenario " + path + ":" + error;
    return false;
  }
  return true;
}

}  // namespace arkit
