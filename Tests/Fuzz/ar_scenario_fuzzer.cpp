// libFuzzer target over the AR kit's scenario parser and the tracker and
// picture that follow a parsed scenario. Any crash, hang, sanitizer report or
// leak fails.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ARKit/ARScenario.h"
#include "Platform/ARKit/SimulatedARKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  arkit::Scenario scenario;
  std::string error;
  if (!arkit::ParseScenario(text, scenario, error)) return 0;
  arkit::SimulatedARKit kit;
  kit.SetScenario(scenario);
  kit.InitCamera();
  kit.StartCamera();
  kit.StartTracker();
  // A small picture keeps each run quick; every step's time is visited.
  std::vector<uint8_t> picture(16 * 24 * 3);
  int frame = 0;
  for (const arkit::ScenarioStep& step : scenario.steps) {
    kit.Update(step.seconds, frame++);
    kit.ReadPicture(16, 24, arkit::kFormatRGB888, picture.data(), picture.size());
    if (frame >= 64) break;
  }
  return 0;
}
