// A bundle whose panel slides by a clip, played by the real korvo-player on
// the fixed clock: the positions its script logs are the clip curve's
// Hermite values at the logged times, computed here from the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// One keyframe of a float curve: its time, its value and the slopes entering and leaving it.
struct Key {
  double time, value, inSlope, outSlope;
};
// The panel's x keys (also written into the bundle below).
const Key kKeys[] = {{0.0, 0.0, 0.0, 2.0}, {1.0, 1.5, -1.0, 0.5}, {2.0, -0.5, 0.0, 0.0}};

// Evaluates the keys as a cubic Hermite curve with slopes scaled by the segment length, holding
// the first value before the first key and the last after the last. At t = 0.5 the first segment
// gives s = 0.5 and 0.5·0 + 0.125·1·2 + 0.5·1.5 − 0.125·1·(−1) = 1.125.
double Hermite(double t) {
  if (t <= kKeys[0].time) return kKeys[0].value;
  for (size_t i = 0; i + 1 < sizeof(kKeys) / sizeof(kKeys[0]); ++i) {
    const Key& a = kKeys[i];
    const Key& b = kKeys[i + 1];
    // Segments ending before t are skipped; a t equal to a key time falls in the segment ending
    // there, where s = 1 yields that key's value.
    if (t > b.time) continue;
    const double dt = b.time - a.time;
    const double s = (t - a.time) / dt;
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outSlope + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inSlope;
  }
  // Reached only past the last key's time; the index assumes exactly three keys.
  return kKeys[2].value;
}

// Writes kKeys as JSON keyframe objects, so the bundle and Hermite share one table; std::to_string
// prints six decimals, which is exact for these values.
std::string KeysJson() {
  std::string text;
  for (const Key& k : kKeys) {
    if (!text.empty()) text += ", ";
    text += "{\"time\": " + std::to_string(k.time) + ", \"value\": " + std::to_string(k.value) +
            ", \"inSlope\": " + std::to_string(k.inSlope) + ", \"outSlope\": " + std::to_string(k.outSlope) + "}";
  }
  return text;
}

// The bundle tool's input has global managers and then one level. The level holds the Panel object
// with its Transform, an Animation, a behaviour running the logger script, and the clip "Slide"
// with one float curve on the root's m_LocalPosition.x. Objects point at each other by pathID, and
// each `ref + "N}"` closes one reference.
std::string BundleDescription() {
  const std::string ref = "{\"m_FileID\": 0, \"m_PathID\": ";
  return std::string("{\n\"managed\": \"") + KORVO_MANAGED_DIR +
         "\",\n"
         "\"globalManagers\": [\n"
         " {\"class\": \"PlayerSettings\", \"fields\": {\"companyName\": \"Korvo\", \"productName\": \"PanelSlide\"}},\n"
         " {\"class\": \"InputManager\"}, {\"class\": \"TagManager\"}, {\"class\": \"RenderManager\"},\n"
         " {\"class\": \"TimeManager\"}, {\"class\": \"BuildSettings\", \"fields\": {\"levels\": [\"Assets/Panel.unity\"]}},\n"
         " {\"class\": \"QualitySettings\"},\n"
         " {\"class\": \"MonoManager\", \"fields\": {\"m_Scripts\": [" +
         ref +
         "90}], \"m_AssemblyNames\": [\"KorvoEngine.dll\", \"KorvoEditor.dll\", \"KorvoEngineTests.dll\"]}}\n"
         "],\n"
         "\"levels\": [{\"objects\": [\n"
         " {\"class\": \"MonoScript\", \"pathID\": 90, \"fields\": {\"m_Name\": \"PanelSlideLogger\", \"m_ClassName\": "
         "\"PanelSlideLogger\", \"m_Namespace\": \"KorvoEngineTests\", \"m_AssemblyName\": \"KorvoEngineTests.dll\"}},\n"
         " {\"class\": \"GameObject\", \"pathID\": 100, \"fields\": {\"m_Name\": \"Panel\", \"m_IsActive\": 1, "
         "\"m_Component\": [{\"first\": 4, \"second\": " +
         ref + "101}}, {\"first\": 111, \"second\": " + ref + "102}}, {\"first\": 114, \"second\": " + ref +
         "103}}]}},\n"
         " {\"class\": \"Transform\", \"pathID\": 101, \"fields\": {\"m_GameObject\": " +
         ref +
         "100}}},\n"
         " {\"class\": \"Animation\", \"pathID\": 102, \"fields\": {\"m_GameObject\": " +
         ref + "100}, \"m_Enabled\": 1, \"m_Animation\": " + ref + "110}, \"m_Animations\": [" + ref +
         "110}], \"m_PlayAutomatically\": false}},\n"
         " {\"class\": \"MonoBehaviour\", \"pathID\": 103, \"fields\": {\"m_GameObject\": " +
         ref + "100}, \"m_Enabled\": 1, \"m_Script\": " + ref +
         "90}}},\n"
         " {\"class\": \"AnimationClip\", \"pathID\": 110, \"fields\": {\"m_Name\": \"Slide\", \"m_WrapMode\": 8, "
         "\"m_FloatCurves\": [{\"curve\": {\"m_Curve\": [" +
         KeysJson() +
         "], \"m_PreInfinity\": 2, \"m_PostInfinity\": 2}, \"attribute\": \"m_LocalPosition.x\", \"path\": \"\", "
         "\"classID\": 4, \"script\": " +
         ref + "0}}]}}\n]}]\n}\n";
}

// Builds the bundle, plays 150 frames at a fixed 60 fps, then checks every logged position against
// Hermite at its logged time.
TEST(PanelSlideRun, ThePlayerMovesThePanelAlongTheClipsCurve) {
  const std::string folder = TestTemporaryPath("panel-slide");
  const std::string description = folder + "/bundle.json";
  // The folder is made through the shell; the quotes keep a path with spaces as one argument.
  std::system(("mkdir -p '" + folder + "'").c_str());
  std::ofstream(description) << BundleDescription();
  const std::string bundle = folder + "/bundle";
  // The tool must exit with status 0; All() supplies its output for the failure message.
  const PlayerProcessRun build = RunPlayerProcess(KORVO_BUNDLE_TOOL, {"--bundle", description, bundle}, "panel-build");
  ASSERT_EQ(build.status, 0) << build.All();

  const PlayerProcessRun run =
      RunPlayerProcess(KORVO_PLAYER, {bundle, "--fixed-fps", "60", "--frames", "150"}, "panel-slide");
  ASSERT_EQ(run.status, 0) << run.All();
  const std::string log = run.All();
  // Any exception text in the output fails the test, even if every position matches.
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  // Captures the time and the position of each log line; the number pattern allows signs and
  // exponents.
  const std::regex line("Panel slide t=([-0-9.eE+]+) x=([-0-9.eE+]+)");
  int checked = 0;
  bool pastEnd = false;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
    const float t = std::strtof((*it)[1].str().c_str(), nullptr);
    const double x = std::strtod((*it)[2].str().c_str(), nullptr);
    // The tolerance of 1e-5 ties the player's value to the value computed here from the same keys.
    EXPECT_NEAR(x, Hermite(t), 1e-5) << "at t = " << t;
    pastEnd = pastEnd || t > 2.0f;
    ++checked;
  }
  // At least eight lines must be checked, and one must fall after the last key at t = 2, so the
  // held end value is tested too.
  EXPECT_GE(checked, 8) << log;
  EXPECT_TRUE(pastEnd) << "the clamped end is reached";
}

}  // namespace
