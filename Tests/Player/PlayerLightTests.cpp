// Lights and render settings in loaded levels: a level's lights join its own
// render settings' light list, and its fog reaches the shaders' global fog
// mode; replacing the level replaces both.
#include <gtest/gtest.h>

#include <string>

#include "External/pixwright/Library/properties.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Tests/Player/PlayerTestEnvironment.h"

namespace {

// A level with render settings (fog on in that mode, or off) and one enabled
// light. Level managers lead a level file, as the player expects them.
std::string LitLevel(int firstPathID, int fogMode, const char* lightName) {
  const int settings = firstPathID, object = firstPathID + 1, transform = firstPathID + 2, light = firstPathID + 3;
  return "{\"class\": \"RenderSettings\", \"pathID\": " + std::to_string(settings) + ", \"fields\": {\"m_Fog\": " +
         (fogMode ? "true" : "false") + ", \"m_FogMode\": " + std::to_string(fogMode ? fogMode : 2) + "}},\n" +
         GameObjectJSON(object, lightName, {{4, transform}, {108, light}}) + ",\n" + TransformJSON(transform, object) +
         ",\n{\"class\": \"Light\", \"pathID\": " + std::to_string(light) +
         ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(object) +
         "}, \"m_Enabled\": 1, \"m_Type\": 2, \"m_Range\": 7}}";
}

// The names of the lights in the current render settings' list.
std::string ListedLights() {
  RenderSettings* settings = GetRenderSettings();
  if (!settings) return "no-settings";
  std::string names;
  for (const LightManager::Entry& entry : settings->GetLightManager().GetEntries())
    if (entry.light) names += std::string(names.empty() ? "" : ",") + entry.light->GetGameObject().GetName();
  return names.empty() ? "none" : names;
}

}  // namespace

TEST(PlayerLightTest, ALevelsLightsAndFogComeWithItsRenderSettings) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle("lit", {LitLevel(500, 2, "first"), LitLevel(600, 0, "second")});
  const ChildRun run = RunInChild([&] {
    StartPlayerWithoutGraphics(bundle);
    AddTrace(ListedLights());
    AddTrace("fog " + std::to_string(Pixwright::GetGlobalFogMode()));
    std::string levelPath, assetsPath;
    int index = -1;
    if (!ResolveLevelPaths("", 1, levelPath, assetsPath, index)) return;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, assetsPath, index, PreloadLevelOperation::kLoadLevel, false);
    for (int frames = 0; !operation->IsDone() && frames < 500; ++frames) PlayerLoop();
    operation->Release();
    AddTrace(ListedLights());
    AddTrace("fog " + std::to_string(Pixwright::GetGlobalFogMode()));
    const Light* light = GetRenderSettings()->GetLightManager().GetEntries().front().light;
    AddTrace("range " + std::to_string(static_cast<int>(light ? light->GetRange() : -1)));
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "first fog 2 second fog 0 range 7") << run.output;
}
